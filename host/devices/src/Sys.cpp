#include "zyl/devices/Sys.h"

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
    return dynamic_cast<IFileHandler*>(object);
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
