/*
 * Builds files with holes, compares files by content, and measures or pads the disk space behind
 * them. The functions share no state and meet only through the path: one writes a pattern, and the
 * others inspect or extend what lies there. The space functions rest on POSIX calls and have a
 * fixed answer elsewhere.
 */
#include "filehandler/SparseFiles.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace zyltest {
namespace fs = std::filesystem;

void WriteSparse(const fs::path& file, std::uint64_t length, const std::vector<Extent>& extents) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string piece;
    for (const Extent& extent : extents) {
        out.seekp(static_cast<std::streamoff>(extent.offset));
        for (std::uint64_t done = 0; done < extent.size;) {
            std::uint64_t size = extent.size - done < (1u << 20) ? extent.size - done : 1u << 20;
            piece.resize(static_cast<std::size_t>(size));
            for (std::size_t i = 0; i < piece.size(); ++i) {
                std::uint64_t at = extent.offset + done + i;
                // The page number shifts the alphabet by one letter every 4096 bytes: offset 4095
                // gives 'n' and offset 4096 gives 'p', not 'o'. Pieces displaced by whole pages
                // therefore differ too.
                piece[i] = static_cast<char>('a' + (at / 4096 + at) % 26);
            }
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            done += size;
        }
    }
    // Buffered bytes must reach the file before the resize, which then adds the trailing hole or
    // cuts data past the length.
    out.close();
    fs::resize_file(file, length);
}

bool SameContent(const fs::path& one, const fs::path& other) {
    std::error_code error;
    // Two missing files give equal error sizes, so the error is tested as well.
    if (fs::file_size(one, error) != fs::file_size(other, error) || error)
        return false;
    std::ifstream a(one, std::ios::binary), b(other, std::ios::binary);
    std::string left(1 << 20, '\0'), right(1 << 20, '\0');
    while (a && b) {
        a.read(&left[0], static_cast<std::streamsize>(left.size()));
        b.read(&right[0], static_cast<std::streamsize>(right.size()));
        if (a.gcount() != b.gcount() ||
            std::memcmp(left.data(), right.data(), static_cast<std::size_t>(a.gcount())) != 0)
            return false;
    }
    return a.eof() && b.eof();
}

std::optional<std::uint64_t> AllocatedBytes(const fs::path& file) {
#ifdef _WIN32
    (void)file;
    return std::nullopt;
#else
    struct stat entry;
    if (stat(file.c_str(), &entry) != 0)
        return std::nullopt;
    // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are 4096
    // bytes.
    return static_cast<std::uint64_t>(entry.st_blocks) * 512;
#endif
}

bool ReservePastEnd(const fs::path& file, std::uint64_t bytes) {
#if defined(_WIN32) || !defined(FALLOC_FL_KEEP_SIZE)
    (void)file;
    (void)bytes;
    return false;
#else
    int handle = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat entry;
    // The reservation starts at the current end, so fstat must succeed first.
    bool reserved =
        fstat(handle, &entry) == 0 &&
        fallocate(handle, FALLOC_FL_KEEP_SIZE, entry.st_size, static_cast<off_t>(bytes)) == 0;
    close(handle);
    return reserved;
#endif
}

} // namespace zyltest
