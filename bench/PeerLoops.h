#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ZYLObjects.h"

namespace zylbench {

// The reference for a listing: readdir over the directory, keeping the entries whose kind
// (d_type, or fstatat where the listing does not say) is a directory when directories is set
// and those that are not otherwise, each name widened into a buffer and appended to names as
// a new KString, as a caller's list holds them. False when the directory cannot be opened.
bool ListLoop(const char* directory, bool directories, ZYL::Objects::ListOfStrings& names);

// The reference a search is measured against: faccessat(F_OK) on each directory followed by
// the name, in order, stopping at the first that exists. Returns the number of tries made;
// found tells whether the last one hit.
int AccessLoop(const std::vector<std::string>& directories, const std::string& name, bool& found);

// The reference for many small copies: for each pair, open the source, open the target with
// O_TRUNC (the copy in place), copy_file_range until the end, close both. Returns the number
// of pairs that failed.
int CopyLoop(const std::vector<std::pair<std::string, std::string>>& pairs);

// The reference for a sparse copy onto a new target: open both, then for each data extent
// of the source (lseek SEEK_DATA, SEEK_HOLE) copy_file_range to the same offset, and give the
// target the source's length. False when a call fails.
bool ExtentCopyLoop(const char* source, const char* target);

// The reference for streams: a stdio stream with a 64 KiB buffer that writes total bytes in
// chunks of chunk bytes, seeks to the start and reads them back the same way. False when a
// call falls short. seconds receives the time of the writes and reads, open and close included.
bool StdioLoop(const char* path, long chunk, long long total, double& seconds);

} // namespace zylbench
