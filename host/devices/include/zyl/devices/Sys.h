#pragma once

#include "zyl/devices/Export.h"
#include "zyl/devices/IFileHandler.h"
#include "zyl/objects/KString.h"

namespace ZYL::Devices {

// The device library's static ways in: which handler the module's own temporary storage
// calls (normally the registered one) and the application's temporary directory.
class ZYL_DEVICES_API Sys {
public:
    // The installed handler: the one given to InstallFileHandler when one is, otherwise the
    // file handler registered in the class factory under "FileHandler", otherwise null.
    // Not owned by the caller. No run-time type information is asked: an entry is a file
    // handler when it is the IClone view of a live IFileHandler.
    static IFileHandler* FileHandler() noexcept;
    // Makes handler the installed one; null goes back to the factory's. Not owned.
    static void InstallFileHandler(IFileHandler* handler) noexcept;

    // The application's temporary directory as a new KString on the host heap that the
    // caller owns; empty when none is set; null when memory runs out.
    static KString* ApplicationTempDirectory() noexcept;
    // Sets it; an empty path means none. Names are appended to it directly, so it should end
    // with a separator. Handlers read it at every TempDirectory call.
    static void SetApplicationTempDirectory(const KString& path) noexcept;
};

} // namespace ZYL::Devices
