// Binary file streams that the handler hands out.
#include "ZYLFileHandler.h"

namespace ZYL::Devices {

IBinaryIOHandler* ZYLFileHandler::NewBinaryIOHandler(KString&, bool) { return nullptr; }

} // namespace ZYL::Devices
