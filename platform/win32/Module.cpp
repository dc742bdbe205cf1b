#include "zyl/platform/Module.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace zyl::platform {

LoadedModule::~LoadedModule() {
    if (mHandle)
        FreeLibrary(static_cast<HMODULE>(mHandle));
}

bool LoadedModule::Load(const wchar_t* path) noexcept {
    HMODULE handle = LoadLibraryW(path);
    if (!handle) {
        std::snprintf(mError, sizeof mError, "LoadLibraryW failed with error %lu",
                      static_cast<unsigned long>(GetLastError()));
        return false;
    }
    if (mHandle)
        FreeLibrary(static_cast<HMODULE>(mHandle));
    mHandle = handle;
    return true;
}

void* LoadedModule::Symbol(const char* name) const noexcept {
    if (!mHandle)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(mHandle), name));
}

const wchar_t* ModuleFileName(const wchar_t* baseName) noexcept {
    static thread_local wchar_t name[256];
    std::swprintf(name, 256, L"%ls.dll", baseName);
    return name;
}

} // namespace zyl::platform
