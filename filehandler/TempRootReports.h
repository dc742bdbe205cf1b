#pragma once

// What the host is told of a root of temporary storage that is refused: the temp root that
// TempDirectory chooses and the roots that temporary storage opens under it.
#include "ZYLObjects.h"
#include "zyl/platform/TempStorage.h"

namespace ZYL::Devices {

// Tells the host, in one ObjModel::Error message, which directory temporary storage will
// not use and what is wrong with it: without it, a host could not see why its temporary
// storage is gone.
void ReportRefusedRoot(const wchar_t* path, zyl::platform::RootProblem problem);

// When the user's own directory in a shared temp root was refused, tells the host in one
// message which it was, what is wrong with it, and which private root serves instead (or,
// when none can, why). Nothing when there was no refusal.
void ReportPrivateRoot(const zyl::platform::PrivateRootChoice& choice);

// A directory's text without its final "/", as refused roots are named.
ZYL::Objects::KString RootName(const zyl::platform::WideText& directory);

} // namespace ZYL::Devices
