#pragma once

namespace zyl::platform::posix {

// mkostemp relative to a directory descriptor (AT_FDCWD for the current directory): makes a
// new file, exclusively, with the permission bits given (less the umask), in place of the six
// "X" that end the path, and opens it for reading and writing, close-on-exec. The
// descriptor, or -1 with errno set; the path then holds the last name tried.
int MakeUniqueFileAt(int directory, char* path, unsigned permissions) noexcept;

} // namespace zyl::platform::posix
