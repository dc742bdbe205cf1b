// Binary file streams that the handler hands out.
#include "ZYLBinaryIOHandler.h"
#include "ZYLFileHandler.h"

namespace ZYL::Devices {

IBinaryIOHandler* ZYLFileHandler::NewBinaryIOHandler(KString& path, bool keep) {
    // The host heap's operator new gives null instead of throwing; nothing is opened then.
    return new ZYLBinaryIOHandler(path.Buffer(), keep);
}

} // namespace ZYL::Devices
