#include "ModuleSession.h"

#include "ZYLObjects.h"
#include "zyl/platform/FileSystem.h"

namespace zylhost {

using ZYL::Objects::Intern;
using ZYL::Objects::ObjModel;

ModuleSession::~ModuleSession() {
    Shutdown();
}

bool ModuleSession::Open(const std::wstring& path) {
    mPath = path.empty() ? DefaultModulePath() : path;
    if (!mModule.Load(mPath.c_str())) {
        mError = std::string("cannot load the module: ") + mModule.Error();
        return false;
    }
    auto initialize = reinterpret_cast<EntryPoint>(mModule.Symbol("ZYLInitialize"));
    mShutdown = reinterpret_cast<EntryPoint>(mModule.Symbol("ZYLShutdown"));
    if (!initialize || !mShutdown) {
        mError = "the module does not export ZYLInitialize and ZYLShutdown";
        return false;
    }
    if (!initialize()) {
        mError = "ZYLInitialize failed";
        return false;
    }
    ZYL::Objects::IClone* object = ObjModel::Factory()->Create(Intern(L"FileHandler"));
    mHandler = dynamic_cast<ZYL::Devices::IFileHandler*>(object);
    if (!mHandler) {
        mError = "the class factory holds no file handler under \"FileHandler\"";
        return false;
    }
    return true;
}

bool ModuleSession::Shutdown() {
    if (!mShutdown)
        return false;
    mHandler = nullptr;
    bool removed = mShutdown();
    mShutdown = nullptr;
    return removed;
}

std::wstring DefaultModulePath() {
    const wchar_t* file = zyl::platform::ModuleFileName(L"ZYLFileHandler");
    zyl::platform::WideText exe;
    if (!zyl::platform::ExecutablePath(exe))
        return file;
    std::wstring directory = exe.Text();
    directory.erase(directory.find_last_of(L"/\\") + 1);
    std::wstring beside = directory + file;
    if (zyl::platform::GetAttributes(beside.c_str()) != zyl::platform::kNoAttributes)
        return beside;
    // Installed, the module lies in the library directory, which the program's run path
    // names whatever it is called (lib, lib64): the system's search by name finds it there.
    return file;
}

} // namespace zylhost
