#include "zyl/platform/Module.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "common/RuntimeHeap.h"

namespace zyl::platform {

struct LoadedModule::State {
    HMODULE library = nullptr; // what LoadLibraryW gave
};

LoadedModule::~LoadedModule() {
    if (mState)
        FreeLibrary(mState->library);
    FreeState(mState);
}

bool LoadedModule::Load(const wchar_t* path) noexcept {
    HMODULE handle = LoadLibraryW(path);
    if (!handle) {
        // The system's text for the error, as the POSIX loader gives its own, with the
        // code after it for a search.
        DWORD error = GetLastError();
        wchar_t text[200] = {};
        DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, 200, nullptr);
        while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                              text[length - 1] == L'.' || text[length - 1] == L' '))
            text[--length] = 0;
        char shown[200] = "no text for this error";
        if (length)
            WideCharToMultiByte(CP_UTF8, 0, text, -1, shown, sizeof shown, nullptr, nullptr);
        std::snprintf(mError, sizeof mError, "%s (LoadLibraryW error %lu)", shown,
                      static_cast<unsigned long>(error));
        return false;
    }
    if (!mState && !(mState = MakeState<State>())) {
        FreeLibrary(handle);
        std::snprintf(mError, sizeof mError, "out of memory");
        return false;
    }
    if (mState->library)
        FreeLibrary(mState->library);
    mState->library = handle;
    return true;
}

void* LoadedModule::Symbol(const char* name) const noexcept {
    if (!mState)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(mState->library, name));
}

// True only when the file and product versions agree; on a mismatch the four numbers are written
// all the same. A high half of 0x00020005 gives 2 and 5.
bool LibraryFileVersion(const wchar_t* path, int version[4]) noexcept {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return false;
    void* data = std::malloc(size);
    if (!data)
        return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    bool found = GetFileVersionInfoW(path, 0, size, data) &&
                 VerQueryValueW(data, L"\\", reinterpret_cast<void**>(&info), &length) && info &&
                 length >= sizeof *info;
    if (found) {
        version[0] = HIWORD(info->dwFileVersionMS);
        version[1] = LOWORD(info->dwFileVersionMS);
        version[2] = HIWORD(info->dwFileVersionLS);
        version[3] = LOWORD(info->dwFileVersionLS);
        found = info->dwFileVersionMS == info->dwProductVersionMS &&
                info->dwFileVersionLS == info->dwProductVersionLS;
    }
    // The info pointer leads into this block, so it is read before the block goes.
    std::free(data);
    return found;
}

const wchar_t* ModuleFileName(const wchar_t* baseName) noexcept {
    // Each thread has its own buffer, and its next call overwrites the name.
    static thread_local wchar_t name[256];
    std::swprintf(name, 256, L"%ls.dll", baseName);
    return name;
}

} // namespace zyl::platform
