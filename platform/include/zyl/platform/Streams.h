#pragma once

#include <cstdio>

#include "zyl/platform/WideText.h"

namespace zyl::platform {

// Opens a C runtime stream on the path with the C runtime's mode. A "D" in the mode makes
// the file temporary: it is deleted when the stream is closed with fclose, as the Windows
// runtime does it. On POSIX the file stays when its process is killed, so such a stream
// also holds a shared advisory lock (flock) on it while it is open, and at close it removes
// the path only while the path still names its file. Only a regular file (Windows: a file
// on a disk) is opened: a FIFO, a socket, a device, a pipe or a directory under the name
// gives null, without waiting on it, and nothing is made or removed for it. Null when the
// file cannot be opened.
std::FILE* OpenStream(const wchar_t* path, const char* mode) noexcept;

// The absolute form of the path: relative paths are joined to the current directory and
// "." and ".." steps are resolved by the text alone. Windows writes "\" throughout, POSIX
// "/". False when the path is null or empty or the form cannot be had.
bool AbsolutePath(const wchar_t* path, WideText& out) noexcept;

} // namespace zyl::platform
