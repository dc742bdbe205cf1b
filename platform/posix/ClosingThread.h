#pragma once

#include "Handles.h"

namespace zyl::platform::posix {

// Gives the descriptor to the closing thread, which closes it soon after, and leaves file
// empty. For the last descriptor of a file whose last name is gone (a target that a copy
// replaced): that close is where the kernel releases the file's blocks, which on a file
// system mounted with discard waits for the device to trim each extent. The caller goes on
// meanwhile; nothing of the file can be seen by name any more, so nothing waits on it.
//
// The thread starts with the first descriptor and ends when none came for a moment, so an
// idle process keeps no thread. At most a few descriptors wait at a time: when that many
// wait, or the thread cannot start, or the process is ending, the caller closes it itself.
// A forked child closes what waited in its copy and starts a thread of its own when needed.
void CloseOnClosingThread(ScopedDescriptor& file) noexcept;

} // namespace zyl::platform::posix
