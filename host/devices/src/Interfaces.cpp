#include "zyl/devices/IBinaryIOHandler.h"
#include "zyl/devices/IFileHandler.h"

namespace ZYL::Devices {

// Out of line so the vtables and type information live in this library alone.
IBinaryIOHandler::~IBinaryIOHandler() = default;
IFileHandler::~IFileHandler() = default;

} // namespace ZYL::Devices
