#include "zyl/devices/Sys.h"

#include "LiveHandlers.h"
#include "zyl/objects/ObjModel.h"

namespace ZYL::Devices {
namespace {

IFileHandler* gInstalled = nullptr;
const ZYL::Objects::UString* gFileHandlerName = nullptr;

KString& AppTempDirectory() {
    static KString path;
    return path;
}

} // namespace

IFileHandler* Sys::FileHandler() noexcept {
    if (gInstalled)
        return gInstalled;
    using namespace ZYL::Objects;
    if (!gFileHandlerName)
        gFileHandlerName = Intern(L"FileHandler");
    // Looked up without cloning: a clone of a foreign object would be a new object to leak.
    IClone* object = ObjModel::Factory()->Object(gFileHandlerName);
    // Told to be a file handler by the live handlers' list, not by its type: a host may
    // build its handler without run-time type information, or with another runtime's.
    return LiveHandlers::Find(object);
}

void Sys::InstallFileHandler(IFileHandler* handler) noexcept {
    gInstalled = handler;
}

KString* Sys::ApplicationTempDirectory() noexcept {
    auto* copy = new KString(AppTempDirectory());
    if (copy && copy->Failed()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void Sys::SetApplicationTempDirectory(const KString& path) noexcept {
    AppTempDirectory() = path;
}

} // namespace ZYL::Devices
