#pragma once

#include <string>

#include "ZYLDevices.h"
#include "zyl/platform/Module.h"

namespace zylhost {

// The module loaded as a plug-in and registered: what a host does before it uses the file
// service. Shuts the module down and unloads it when it goes.
class ModuleSession {
public:
    ModuleSession() = default;
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;
    ~ModuleSession();

    // Loads the module (the default build next to this tool when path is empty), calls
    // ZYLInitialize and fetches the handler from the class factory. False, with a reason
    // in Error(), when any step fails.
    bool Open(const std::wstring& path);
    // The registered handler, held by the factory; null before Open succeeded.
    ZYL::Devices::IFileHandler* Handler() const { return mHandler; }
    // ZYLShutdown's answer; the session then holds no handler.
    bool Shutdown();
    // The address of a symbol that the loaded module exports; null when there is none.
    void* Symbol(const char* name) const { return mModule.Symbol(name); }
    const std::string& Error() const { return mError; }
    const std::wstring& Path() const { return mPath; }
    // The version that the module's version check carried when it was loaded, as
    // "8.1.401.0"; empty when none was built.
    const std::string& Version() const { return mVersion; }

private:
    using EntryPoint = bool (*)();

    zyl::platform::LoadedModule mModule;
    EntryPoint mShutdown = nullptr;
    ZYL::Devices::IFileHandler* mHandler = nullptr;
    std::string mError;
    std::wstring mPath;
    std::string mVersion;
};

// The module's default location: beside this executable, else its plain file name, which
// the system finds along the program's run path (the library directory of an install).
std::wstring DefaultModulePath();

} // namespace zylhost
