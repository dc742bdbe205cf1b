// The activated temporary directory, its marker, temporary file names and the sweep.
#include "ZYLFileHandler.h"

namespace ZYL::Devices {

KString* ZYLFileHandler::GetActivatedTempDir() { return nullptr; }
bool ZYLFileHandler::TempFileName(KString&) { return false; }
void ZYLFileHandler::ClearTempDirectory() {}

} // namespace ZYL::Devices
