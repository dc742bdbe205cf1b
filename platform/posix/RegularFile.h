#pragma once

#include <sys/stat.h>

#include "Handles.h"

namespace zyl::platform::posix {

// Opens a file that the module reads or writes as a file, without waiting on it: a FIFO
// without a peer, or a device, would block an open without O_NONBLOCK, and its first read
// or write could block for good. The kind is then checked on the descriptor itself, and only
// a regular file is kept, with O_NONBLOCK cleared again (O_APPEND stays when asked for).
// The path is taken relative to the directory descriptor (AT_FDCWD for the current
// directory); flags are open(2)'s, O_CLOEXEC and O_NOCTTY are always added, and O_CREAT
// makes the file 0666 less the umask, as fopen does. False, with errno set (EINVAL when the entry
// is not a regular file), when it cannot be opened or is not a regular file; nothing is then open.
//
// NonBlocking::Keep leaves O_NONBLOCK set, which saves a call for a descriptor that never leaves
// the module and is only read, written or copied by the kernel as a regular file: those ignore
// it. A descriptor that a stream or a caller gets has it cleared.
enum class NonBlocking { Clear, Keep };
bool OpenRegularAt(int directory, const char* path, int flags, ScopedDescriptor& file,
                   struct stat& entry, NonBlocking nonBlocking = NonBlocking::Clear) noexcept;

} // namespace zyl::platform::posix
