// The well-known directories and the plain file-system operations.
#include "ZYLFileHandler.h"

namespace ZYL::Devices {

KString* ZYLFileHandler::ExeDirectory() { return nullptr; }
KString* ZYLFileHandler::CurrentDirectory() { return nullptr; }
KString* ZYLFileHandler::TempDirectory() { return nullptr; }
bool ZYLFileHandler::IsDirectory(KString*) { return false; }
bool ZYLFileHandler::MakeDirectory(KString*) { return false; }
bool ZYLFileHandler::DeleteDirectory(const KString&) { return false; }
bool ZYLFileHandler::DelFile(const KString&) { return false; }
bool ZYLFileHandler::DoFileCopy(const KString&, const KString&) { return false; }
void ZYLFileHandler::FindFiles(const KString&, ListOfStrings&, bool) {}

} // namespace ZYL::Devices
