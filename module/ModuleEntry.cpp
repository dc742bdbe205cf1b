#include "ZYLFileHandler.h"

namespace {

using ZYL::Objects::ObjModel;
using ZYL::Objects::UString;

constexpr int kMajor = 8, kMinor = 1, kBuild = 401, kRevision = 0;

// Built during static initialisation, before either export can be called.
const ZYL::Objects::DLLVersionCheck gVersionCheck(kMajor, kMinor, kBuild, kRevision);

// The interned registration name. A null answer is not kept, so the next use asks again.
UString* gFileHandlerName = nullptr;

UString* RegistrationName() {
    if (!gFileHandlerName)
        gFileHandlerName = ZYL::Objects::Intern(L"FileHandler");
    return gFileHandlerName;
}

} // namespace

extern "C" bool ZYLInitialize() {
    if (!ZYL::Objects::Toolkit::CheckCompatibleVersion(kMajor, kMinor, kBuild, kRevision)) {
        ObjModel::Error(L"Dll version conflict!", nullptr, nullptr, nullptr, 0);
        return false;
    }
    if (ObjModel::Factory()->Contains(RegistrationName()))
        return true;
    auto* handler = new ZYL::Devices::ZYLFileHandler;
    if (!handler)
        return false; // the host heap is exhausted: nothing to register
    // The factory owns the handler from here on, also when it refuses it.
    return ObjModel::Factory()->AddObject(RegistrationName(), handler);
}

extern "C" bool ZYLShutdown() {
    return ObjModel::Factory()->RemoveObject(RegistrationName());
}
