#pragma once

// Deletions that the handler's DeleteDirectory makes relative to a directory held open: what
// the sweep uses to hand a claimed directory to a derived handler without letting the path
// decide what goes.
#include "ZYLFileHandler.h"

namespace zyl::platform {
class DeleteWalk;
}

namespace ZYL::Devices {

// Calls the handler's DeleteDirectory (a virtual call) with path. The base operation,
// reached for that very path (by a derived class that passes it on), deletes the directory
// that opened holds, opened as a tree's root, and never acts by the path: a second call for
// the path during the first gives false. Gives what the handler's DeleteDirectory gave.
bool DeleteOpenedDirectory(ZYLFileHandler& handler, const KString& path,
                           zyl::platform::DeleteWalk& opened);

} // namespace ZYL::Devices
