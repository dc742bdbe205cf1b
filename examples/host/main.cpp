// example_host NAME: loads the file-handler module, registers it and prints where the
// handler finds NAME (an absolute path, or a name in the current directory).
#include <cstdio>
#include <cstring>
#include <string>

#include "ZYLDevices.h"
#include "ZYLFileHandler.h" // FindFileFlags
#include "ZYLObjects.h"

#if defined(_WIN32)
#include <windows.h>
static void* LoadModule() {
    return LoadLibraryW(L"ZYLFileHandler.dll");
}
static void* Symbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
#else
#include <dlfcn.h>
static void* LoadModule() {
    return dlopen("libZYLFileHandler.so", RTLD_NOW | RTLD_LOCAL);
}
static void* Symbol(void* module, const char* name) {
    return dlsym(module, name);
}
#endif

using namespace ZYL::Objects;
using ZYL::Devices::IFileHandler;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: example_host NAME\n");
        return 2;
    }
    void* module = LoadModule();
    using Entry = bool (*)();
    auto initialize = module ? reinterpret_cast<Entry>(Symbol(module, "ZYLInitialize")) : nullptr;
    auto shutdown = module ? reinterpret_cast<Entry>(Symbol(module, "ZYLShutdown")) : nullptr;
    if (!initialize || !shutdown || !initialize()) {
        std::fprintf(stderr, "example_host: cannot load and register the module\n");
        return 1;
    }

    // The factory hands out the one registered handler.
    auto* files = dynamic_cast<IFileHandler*>(ObjModel::Factory()->Create(Intern(L"FileHandler")));
    std::wstring wide(argv[1], argv[1] + std::strlen(argv[1])); // ASCII names suffice here
    KString name(wide.c_str());
    KString* found = files ? files->FindFile(&name, ZYL::Devices::FindInCurrentDirectory) : nullptr;
    if (found) {
        std::printf("%ls\n", found->ToChars());
        delete found; // results belong to the caller, on the host heap
    }
    shutdown();
    return found ? 0 : 1;
}
