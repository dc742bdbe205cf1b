#pragma once

namespace zyl::platform {

// A loaded dynamic library (a .dll or .so), unloaded when the holder goes.
class LoadedModule {
public:
    LoadedModule() noexcept = default;
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    ~LoadedModule();

    // Loads the library at the path; false, with a reason in Error(), when it cannot.
    bool Load(const wchar_t* path) noexcept;
    // The address of an exported symbol; null when there is none.
    void* Symbol(const char* name) const noexcept;
    // The platform's reason for the last failed Load, in UTF-8.
    const char* Error() const noexcept { return mError; }

    struct State; // the backend's, in memory of the C runtime's

private:
    State* mState = nullptr;
    char mError[256] = {};
};

// The file version that a library's version resource carries (Windows); false where the
// library has none, and always on POSIX, whose libraries carry no such resource.
bool LibraryFileVersion(const wchar_t* path, int version[4]) noexcept;

// The file name of a library as the build writes it: ZYLFileHandler.dll, libZYLFileHandler.so.
// The result is a static text.
const wchar_t* ModuleFileName(const wchar_t* baseName) noexcept;

} // namespace zyl::platform
