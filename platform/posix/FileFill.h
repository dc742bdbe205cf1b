#pragma once

#include <sys/types.h>

namespace zyl::platform::posix {

// Fills the descriptor to, a new and empty regular file, with everything that the
// descriptor from yields from its current offset to its end: by the kernel's copy where the
// system has one for these files, else through a buffer. From the start, a source whose
// extents the file system can share is cloned, and one with holes keeps them: only its data
// is copied, and the new file gets sourceSize as its length. sourceSize is what fstat
// reported for the source: a file of the kernel's own may report 0 and still have content,
// which only reading finds. False on any error; what reached the file by then stays in it.
bool FillFrom(int from, int to, off_t sourceSize) noexcept;

} // namespace zyl::platform::posix
