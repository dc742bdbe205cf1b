// File search along the configured locations.
#include "ZYLFileHandler.h"

namespace ZYL::Devices {

KString* ZYLFileHandler::FindFile(const KString*, int) { return nullptr; }

} // namespace ZYL::Devices
