/*
 * Loads shared libraries with dlopen and looks up their symbols. Load keeps the handle in the
 * state that Symbol and the destructor use, and writes the reason for a failure to mError. A
 * failed Load leaves an earlier library in place.
 */
#include "zyl/platform/Module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cwchar>

#include "SystemPath.h"
#include "common/RuntimeHeap.h"

namespace zyl::platform {

struct LoadedModule::State {
    void* library = nullptr; // what dlopen gave
};

LoadedModule::~LoadedModule() {
    if (mState)
        dlclose(mState->library);
    FreeState(mState);
}

bool LoadedModule::Load(const wchar_t* path) noexcept {
    Utf8Text file;
    if (!posix::ToSystemPath(path, file)) {
        std::snprintf(mError, sizeof mError, "no path the system can hold, or out of memory");
        return false;
    }
    // RTLD_LOCAL keeps the module's symbols to itself, as a Windows DLL's are.
    void* handle = dlopen(file.Text(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        std::snprintf(mError, sizeof mError, "%s", reason ? reason : "cannot load");
        return false;
    }
    if (!mState && !(mState = MakeState<State>())) {
        dlclose(handle);
        std::snprintf(mError, sizeof mError, "out of memory");
        return false;
    }
    // The old library is closed only now that the new one is held, so loading the same file again
    // never drops its reference count to zero.
    if (mState->library)
        dlclose(mState->library);
    mState->library = handle;
    return true;
}

void* LoadedModule::Symbol(const char* name) const noexcept {
    return mState ? dlsym(mState->library, name) : nullptr;
}

bool LibraryFileVersion(const wchar_t*, int*) noexcept {
    return false;
}

const wchar_t* ModuleFileName(const wchar_t* baseName) noexcept {
    // One buffer per thread: the next call on it overwrites the name. "foo" gives "libfoo.so".
    static thread_local wchar_t name[256];
    std::swprintf(name, 256, L"lib%ls.so", baseName);
    return name;
}

} // namespace zyl::platform
