// The registry of temporary files and its release.
#include "ZYLFileHandler.h"

namespace ZYL::Devices {

void ZYLFileHandler::RegisterTempFile(const KString&) {}
void ZYLFileHandler::UnregisterTempFile(const KString&) {}
void ZYLFileHandler::Clear() {}

} // namespace ZYL::Devices
