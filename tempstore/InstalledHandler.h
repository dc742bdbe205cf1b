#pragma once

#include "ZYLDevices.h"

namespace ZYL::Devices {

// The handler that temporary storage asks for the temp root and for deletions: the
// installed one, fetched anew at each call. When none is installed (a handler that is
// neither registered nor installed, or one that outlives its registration) the asking
// handler serves itself, so that its storage is still made and released.
inline IFileHandler& InstalledHandler(IFileHandler& self) {
    IFileHandler* installed = Sys::FileHandler();
    return installed ? *installed : self;
}

} // namespace ZYL::Devices
