#pragma once

#include "ZYLFileHandler.h"
#include "zyl/platform/TempStorage.h"

namespace ZYL::Devices {

// The sweep as a derived handler drives it: the names come from the handler's FindFiles and
// each claimed directory goes through its DeleteDirectory, while what is claimed and deleted
// stays inside the opened sweep root. Only a name that the opened root lists too, as a
// directory, is claimed; the handler's listing of a directory's files can keep it (a marker
// that it lists), never give it up; and the base DeleteDirectory, reached for a claimed
// directory's path, deletes the very directory that the claim checked, relative to the
// opened root, whatever the path names by then.
void SweepThroughHandler(ZYLFileHandler& handler, const zyl::platform::StorageDirectory& sweepRoot,
                         const KString& sweepRootPath, const wchar_t* markerName);

} // namespace ZYL::Devices
