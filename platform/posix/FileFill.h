#pragma once

#include <sys/stat.h>

namespace zyl::platform::posix {

// Fills the descriptor to, a new and empty regular file, with the whole of the descriptor
// from, a regular file just opened (at its start) that fstat described as source: by the
// kernel's copy where the system has one for these files, else through a buffer. The kernel's
// copy shares the source's extents where the file system can (btrfs, XFS); a source whose
// blocks fall short of its length may have holes, and one that has them keeps them: only its
// data is copied, and the new file gets the source's length. A file of the kernel's own may
// report a length of 0 and still have content, which only reading finds. False on any error;
// what reached the file by then stays in it.
bool FillFrom(int from, int to, const struct stat& source) noexcept;

} // namespace zyl::platform::posix
