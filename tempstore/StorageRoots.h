#pragma once

#include "ZYLDevices.h"
#include "ZYLObjects.h"
#include "zyl/platform/TempStorage.h"

namespace ZYL::Devices {

// Opens the sweep root of the temp root, checked on the opened directories. base receives
// the directory that the sweep root lies in: the temp root itself, or, when others may
// write to the temp root, the user's private root, so that other users decide neither what
// the sweep deletes nor where temporary files go. With maker (activation), missing roots
// are made: the temp root through maker's MakeDirectory, with its missing parents, and
// then checked as if it had been there; the private root and the sweep root private to the
// user. Without it (the sweep) nothing is made. False when there is no sweep root to use; a
// refused root has been reported, a missing one that was not to be made is not.
bool OpenSweepRoot(const ZYL::Objects::KString& tempRoot, IFileHandler* maker,
                   ZYL::Objects::KString& base, zyl::platform::StorageDirectory& sweepRoot);

} // namespace ZYL::Devices
