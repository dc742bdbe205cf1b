#include "zyl/devices/IBinaryIOHandler.h"
#include "zyl/devices/IFileHandler.h"

#include "LiveHandlers.h"

namespace ZYL::Devices {

// Out of line so the vtables and type information live in this library alone.
IBinaryIOHandler::~IBinaryIOHandler() = default;

// Every file handler is entered where it is built and leaves where it is torn down, so that
// the class factory's entry can be told to be one (Sys::FileHandler).
IFileHandler::IFileHandler() noexcept {
    LiveHandlers::Enter(this);
}
IFileHandler::IFileHandler(const IFileHandler& other) noexcept : IDelete(other), IClone(other) {
    LiveHandlers::Enter(this);
}
IFileHandler::~IFileHandler() {
    LiveHandlers::Leave(this);
}

} // namespace ZYL::Devices
