// example_host NAME: a minimal host. It loads the file-handler module by its name, lets it
// register its handler, finds NAME in the current directory and prints the full path; then
// it uses a temporary file and a stream, and shows on the way who owns each result.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ZYLDevices.h"     // IFileHandler, IBinaryIOHandler, Sys
#include "ZYLFileHandler.h" // FindFileFlags
#include "ZYLObjects.h"     // KString, ListOfStrings, ObjModel, Intern

#if defined(_WIN32)
#include <windows.h>
static void* LoadModule() {
    return LoadLibraryW(L"ZYLFileHandler.dll"); // found beside the program
}
static void* Symbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
#else
#include <dlfcn.h>
static void* LoadModule() {
    return dlopen("libZYLFileHandler.so", RTLD_NOW | RTLD_LOCAL); // found on the run path
}
static void* Symbol(void* module, const char* name) {
    return dlsym(module, name);
}
#endif

using namespace ZYL::Objects;
using namespace ZYL::Devices;

// What a host does with the handler; 0 when every step worked.
static int UseHandler(IFileHandler& files, const char* name) {
    std::wstring wide(name, name + std::strlen(name)); // ASCII names suffice here
    KString wanted(wide.c_str());
    // A KString* result is a new string on the host heap that the caller deletes; null
    // means no result (here: not found).
    KString* found = files.FindFile(&wanted, FindInCurrentDirectory);
    if (!found) {
        std::fprintf(stderr, "example_host: %s not found\n", name);
        return 1;
    }
    std::printf("%ls\n", found->ToChars());
    delete found;

    // TempFileName writes into the caller's own KString: a new, empty file in this
    // process's temporary directory, which the handler deletes at Clear or at its end.
    KString temp;
    if (!files.TempFileName(temp))
        return 1;
    // The stream is the caller's, released with Delete(); keep false deletes the file
    // when the stream closes. The result is null only when memory runs out.
    IBinaryIOHandler* stream = files.NewBinaryIOHandler(temp, false);
    if (!stream)
        return 1;
    const char text[] = "example";
    int written = stream->WriteBytes(text, sizeof text);
    std::uint32_t size = stream->Size();
    stream->Delete();
    if (written != static_cast<int>(sizeof text) || size != sizeof text)
        return 1;

    // The lists append into a ListOfStrings that the caller owns; entries read back with
    // ShaderPath are references into the handler's own list: never deleted.
    KString* directory = files.GetActivatedTempDir();
    if (!directory)
        return 1;
    files.AddShaderPath(*directory);
    const KString& entry = files.ShaderPath(files.ShaderPathCount() - 1);
    ListOfStrings names;
    files.FindFiles(entry, names, false); // the marker "wip" at least
    delete directory;
    std::printf("temporary directory: %d file(s)\n", names.Count());
    return names.Count() > 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: example_host NAME\n");
        return 2;
    }
    // The module's two exports, looked up by name: ZYLInitialize registers one handler
    // under "FileHandler", ZYLShutdown removes it.
    void* module = LoadModule();
    using Entry = bool (*)();
    auto initialize = module ? reinterpret_cast<Entry>(Symbol(module, "ZYLInitialize")) : nullptr;
    auto shutdown = module ? reinterpret_cast<Entry>(Symbol(module, "ZYLShutdown")) : nullptr;
    if (!initialize || !shutdown || !initialize()) {
        std::fprintf(stderr, "example_host: cannot load and register the module\n");
        return 1;
    }

    // Create hands out the registered handler itself (its Clone is itself), and
    // Sys::FileHandler() gives the same one. The factory owns it: never delete it.
    IClone* object = ObjModel::Factory()->Create(Intern(L"FileHandler"));
    auto* files = dynamic_cast<IFileHandler*>(object);
    int status = files ? UseHandler(*files, argv[1]) : 1;

    // The factory deletes the handler, which deletes its temporary directory.
    shutdown();
    return status;
}
