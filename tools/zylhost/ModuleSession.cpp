#include "ModuleSession.h"

#include "Output.h"
#include "ZYLObjects.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Text.h"

namespace zylhost {

// The body runs before the members are destroyed, so ZYLShutdown is called while mModule still
// holds the library.
ModuleSession::~ModuleSession() {
    Shutdown();
}

bool ModuleSession::Open(const std::wstring& path) {
    mPath = path.empty() ? DefaultModulePath() : path;
    int checks = ZYL::Objects::DLLVersionCheck::Count();
    if (!mModule.Load(mPath.c_str())) {
        // "PATH: cannot load the module: reason", the path once: the POSIX loader's reason
        // starts with it already.
        zyl::platform::Utf8Text shown;
        zyl::platform::ToUtf8(mPath.c_str(), shown);
        std::string reason = mModule.Error();
        std::string prefix = std::string(shown.Text()) + ": ";
        if (reason.compare(0, prefix.size(), prefix) == 0)
            reason.erase(0, prefix.size());
        mError = Shown(mPath) + ": cannot load the module: " + reason;
        return false;
    }
    // The module builds its version check while it loads.
    if (ZYL::Objects::DLLVersionCheck::Count() > checks) {
        int major = 0, minor = 0, build = 0, revision = 0;
        ZYL::Objects::DLLVersionCheck::LastVersion(major, minor, build, revision);
        mVersion = std::to_string(major) + "." + std::to_string(minor) + "." +
                   std::to_string(build) + "." + std::to_string(revision);
    }
    auto initialize = reinterpret_cast<EntryPoint>(mModule.Symbol("ZYLInitialize"));
    mShutdown = reinterpret_cast<EntryPoint>(mModule.Symbol("ZYLShutdown"));
    if (!initialize || !mShutdown) {
        mError = "the module does not export ZYLInitialize and ZYLShutdown";
        return false;
    }
    if (!initialize()) {
        mError = "ZYLInitialize failed" +
                 (mVersion.empty() ? std::string()
                                   : " (the module's version is " + mVersion +
                                         "; the host takes its own major and minor only)");
        return false;
    }
    // The registered handler, found without run-time type information (this program
    // installs none of its own).
    mHandler = ZYL::Devices::Sys::FileHandler();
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
    // Clearing the pointer makes a second call, such as the destructor's after an explicit
    // Shutdown, return false without entering the module.
    mShutdown = nullptr;
    return removed;
}

std::wstring DefaultModulePath() {
    const wchar_t* file = zyl::platform::ModuleFileName(L"ZYLFileHandler");
    zyl::platform::WideText exe;
    if (!zyl::platform::ExecutablePath(exe))
        return file;
    std::wstring directory = exe.Text();
    // Keeps the final separator. With no separator, npos + 1 wraps to 0 and the whole text goes,
    // leaving the bare file name to be tested.
    directory.erase(directory.find_last_of(L"/\\") + 1);
    std::wstring beside = directory + file;
    if (zyl::platform::GetAttributes(beside.c_str()) != zyl::platform::kNoAttributes)
        return beside;
    // Installed, the module lies in the library directory, which the program's run path
    // names whatever it is called (lib, lib64): the system's search by name finds it there.
    return file;
}

} // namespace zylhost
