#pragma once

namespace zyl::platform::posix {

// Deletes the entry name inside the directory parent: a directory with everything below
// it, anything else as itself (a link as a link). Never follows a link, never hands the
// system a path: every call names one entry relative to a directory held open. Any depth,
// at most a fixed number of directories open at once, no recursion. False when anything
// stays. The one core that every delete walk of the POSIX backend ends in.
bool DeleteTreeIn(int parent, const char* name) noexcept;

class DeletePool;

// As DeleteTreeIn, for a directory that the caller already opened (without following a
// link) as directory; the core takes that descriptor over and closes it. Given a pool, the
// walk hands a directory's subdirectories to its threads once the tree proved large.
bool DeleteOpenedTree(int parent, const char* name, int directory,
                      DeletePool* pool = nullptr) noexcept;

} // namespace zyl::platform::posix
