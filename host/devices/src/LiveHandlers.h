#pragma once

#include "zyl/devices/IFileHandler.h"

namespace ZYL::Devices {

// The IFileHandler objects alive in the process, entered by IFileHandler's constructors and
// taken out by its destructor: an object that the class factory holds is told to be a file
// handler by its address alone, with no question about its type, which a host built without
// run-time type information could not answer. Safe to use from any thread.
class LiveHandlers {
public:
    static void Enter(IFileHandler* handler) noexcept;
    static void Leave(IFileHandler* handler) noexcept;
    // The live handler whose IClone view view is; null when view is none.
    static IFileHandler* Find(const ZYL::Objects::IClone* view) noexcept;
};

} // namespace ZYL::Devices
