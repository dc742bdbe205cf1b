#pragma once

#include "common/DeletePool.h"

namespace zyl::platform::posix {

// Threads that delete a large tree's subdirectories side by side, relative to descriptors.
using DeletePool = platform::DeletePool<int, char>;

// Deletes the entry name inside the directory parent: a directory with everything below
// it, anything else as itself (a link as a link). Never follows a link, never hands the
// system a path: every call names one entry relative to a directory held open. Any depth,
// at most a fixed number of directories open at once, no recursion. False when anything
// stays. The one core that every delete walk of the POSIX backend ends in.
bool DeleteTreeIn(int parent, const char* name) noexcept;

// As above, for the directory name that the caller already opened (without following a
// link) as directory; the walk takes that descriptor over and closes it. Given a pool, the
// walk hands a directory's subdirectories to its threads once the tree proved large.
bool DeleteTreeIn(int parent, const char* name, int directory, DeletePool* pool = nullptr) noexcept;

} // namespace zyl::platform::posix
