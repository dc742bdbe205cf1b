/*
 * Writes, compares and measures test files that may be far larger than the memory worth spending
 * on them: both writing and comparing work in pieces of at most 1 MiB.
 */
#include "filehandler/SparseFiles.h"

#ifndef _WIN32
#include <sys/stat.h>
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
        // Seeking past the end writes nothing, so the gap before the extent can stay a hole.
        out.seekp(static_cast<std::streamoff>(extent.offset));
        for (std::uint64_t done = 0; done < extent.size;) {
            std::uint64_t size = extent.size - done < (1u << 20) ? extent.size - done : 1u << 20;
            piece.resize(static_cast<std::size_t>(size));
            for (std::size_t i = 0; i < piece.size(); ++i) {
                std::uint64_t at = extent.offset + done + i;
                // The at / 4096 term shifts the letters from block to block: offset 0 gives 'a',
                // offset 4096 gives (1 + 4096) % 26 = 15, which is 'p'.
                piece[i] = static_cast<char>('a' + (at / 4096 + at) % 26);
            }
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            done += size;
        }
    }
    // Closing flushes the stream first; the resize then adds the hole after the last extent.
    out.close();
    fs::resize_file(file, length);
}

bool SameContent(const fs::path& one, const fs::path& other) {
    std::error_code error;
    // A failed file_size returns the largest value, so two missing files compare equal and only
    // error tells.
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
    // A read error other than the end of the file leaves eof unset and yields false.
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
    return static_cast<std::uint64_t>(entry.st_blocks) * 512;
#endif
}

} // namespace zyltest
