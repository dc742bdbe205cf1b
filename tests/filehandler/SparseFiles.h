#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace zyltest {

// A run of data in a file whose other bytes are holes.
struct Extent {
    std::uint64_t offset;
    std::uint64_t size;
};

// Writes a file of the given length that holds data only in the extents, each byte telling
// its own offset apart from its neighbours' so that a piece copied to the wrong place shows;
// the rest is never written, and stays a hole where the file system keeps holes.
void WriteSparse(const std::filesystem::path& file, std::uint64_t length,
                 const std::vector<Extent>& extents);

// True when both files exist and hold the same bytes.
bool SameContent(const std::filesystem::path& one, const std::filesystem::path& other);

// The bytes that the file occupies on the disk; nullopt where the platform's runtime does not
// tell it (Windows).
std::optional<std::uint64_t> AllocatedBytes(const std::filesystem::path& file);

// Gives the file bytes of the disk past its end, as fallocate with FALLOC_FL_KEEP_SIZE does,
// so that its blocks may cover its length while it still has holes. False where the platform
// or the file system cannot (Windows).
bool ReservePastEnd(const std::filesystem::path& file, std::uint64_t bytes);

} // namespace zyltest
