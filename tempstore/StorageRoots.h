#pragma once

#include "ZYLObjects.h"
#include "zyl/platform/TempStorage.h"

namespace ZYL::Devices {

// Tells the host, in one ObjModel::Error message, which directory temporary storage will
// not use and what is wrong with it: without it, a host could not see why its temporary
// storage is gone.
void ReportRefusedRoot(const wchar_t* path, zyl::platform::RootProblem problem);

// Opens the sweep root of the temp root, checked on the opened directories. base receives
// the directory that the sweep root lies in: the temp root itself, or, when others may
// write to the temp root, the user's own directory in it, "zyl-<uid>/", so that other users
// decide neither what the sweep deletes nor where temporary files go. With make, a missing
// private root and sweep root are made. False when there is no sweep root to use; a
// refused root has been reported, a missing one that was not to be made is not.
bool OpenSweepRoot(const ZYL::Objects::KString& tempRoot, bool make, ZYL::Objects::KString& base,
                   zyl::platform::StorageDirectory& sweepRoot);

} // namespace ZYL::Devices
