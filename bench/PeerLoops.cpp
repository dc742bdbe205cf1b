// The plain C loops that the module's operations are compared with. They are the peers of
// the comparison, written as a careful C programmer would, so they call the OS directly.
#include "PeerLoops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Report.h"
#include "zyl/platform/Text.h"

namespace zylbench {

// Runs system calls directly to probe directories for a name, list a directory, copy files whole
// or by extent, and write and read back a buffered stream. The functions share no state, and each
// closes what it opened before it returns. Only the stream loop times itself; the callers in
// Workloads.cpp put the clock around the others.
int AccessLoop(const std::vector<std::string>& directories, const std::string& name, bool& found) {
    found = false;
    int tries = 0;
    std::string candidate;
    for (const std::string& directory : directories) {
        candidate.assign(directory).append(name);
        ++tries;
        if (faccessat(AT_FDCWD, candidate.c_str(), F_OK, 0) == 0) {
            found = true;
            break;
        }
    }
    return tries;
}

bool ListLoop(const char* directory, bool directories, ZYL::Objects::ListOfStrings& names) {
    DIR* stream = opendir(directory);
    if (!stream)
        return false;
    wchar_t name[256];
    while (const dirent* entry = readdir(stream)) {
        bool isDirectory = entry->d_type == DT_DIR;
        // fstatat without flags follows a link, so a link to a directory counts as a directory; a
        // dangling link fails the call and counts as a non-directory.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat status;
            isDirectory =
                fstatat(dirfd(stream), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
        }
        if (isDirectory != directories ||
            !zyl::platform::FromSystemBytes(entry->d_name, std::strlen(entry->d_name), name,
                                            sizeof name / sizeof name[0]))
            continue;
        if (!names.Add(ZYL::Objects::KString()))
            break;
        names[names.Count() - 1] = name;
    }
    closedir(stream);
    return true;
}

int CopyLoop(const std::vector<std::pair<std::string, std::string>>& pairs) {
    int failed = 0;
    for (const auto& [source, target] : pairs) {
        int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
        int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = in >= 0 && out >= 0;
        // done starts at 1 only to enter the loop; 0 marks the end of the source, -1 a failure.
        // With null offsets each call goes on from both file positions, so a 2.5 GiB file takes at
        // least three copying calls and one that returns 0.
        for (ssize_t done = 1; ok && done > 0;) {
            done = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            ok = done >= 0;
        }
        if (in >= 0)
            close(in);
        if (out >= 0 && close(out) != 0)
            ok = false;
        failed += !ok;
    }
    return failed;
}

bool ExtentCopyLoop(const char* source, const char* target) {
    int in = open(source, O_RDONLY | O_CLOEXEC);
    int out = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    off_t size = ok ? lseek(in, 0, SEEK_END) : -1;
    ok = ok && size >= 0;
    for (off_t at = 0; ok && at < size;) {
        off_t data = lseek(in, at, SEEK_DATA);
        if (data < 0)
            break; // no data past at: the rest is a hole
        // The end of the file counts as a hole, so the last extent ends there even when no real
        // hole follows.
        off_t hole = lseek(in, data, SEEK_HOLE);
        ok = hole > data;
        off_t from = data, to = data;
        // The kernel advances from and to itself. A return of 0 is a failure here, since bytes up
        // to hole are still due.
        while (ok && from < hole) {
            ssize_t done =
                copy_file_range(in, &from, out, &to, static_cast<size_t>(hole - from), 0);
            ok = done > 0;
        }
        at = hole;
    }
    // Restores a hole at the end: with data only in the first 64 KiB of a 1 MiB source, the copies
    // stop at 64 KiB and this sets the full length.
    ok = ok && ftruncate(out, size) == 0;
    if (in >= 0)
        close(in);
    if (out >= 0 && close(out) != 0)
        ok = false;
    return ok;
}

bool StdioLoop(const char* path, long chunk, long long total, double& seconds) {
    std::vector<char> data(static_cast<size_t>(chunk), 'z');
    double start = Now();
    std::FILE* stream = std::fopen(path, "w+b");
    if (!stream)
        return false;
    // glibc takes the size only with a buffer of the caller's: with none it keeps its own.
    // Page-aligned: the kernel copies from a buffer at an odd 16-byte offset far slower.
    constexpr std::size_t kBufferSize = 64 * 1024;
    char* buffer = static_cast<char*>(std::aligned_alloc(4096, kBufferSize));
    bool ok = buffer && std::setvbuf(stream, buffer, _IOFBF, kBufferSize) == 0;
    for (long long done = 0; ok && done < total; done += chunk)
        ok = std::fwrite(data.data(), 1, static_cast<size_t>(chunk), stream) ==
             static_cast<size_t>(chunk);
    ok = ok && std::fseek(stream, 0, SEEK_SET) == 0;
    for (long long done = 0; ok && done < total; done += chunk)
        ok = std::fread(data.data(), 1, static_cast<size_t>(chunk), stream) ==
             static_cast<size_t>(chunk);
    // fclose stands first so that it runs even after a failure, and before the free because it may
    // still flush from buffer.
    ok = std::fclose(stream) == 0 && ok;
    std::free(buffer);
    seconds = Now() - start;
    return ok;
}

} // namespace zylbench
