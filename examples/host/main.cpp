// example_host NAME: a minimal host. It loads the file-handler module by its name, lets it
// register its handler, finds NAME in the current directory and prints the full path; then
// it uses a temporary file and a stream, and shows on the way who owns each result. Names
// pass between the system and KString through ZYLText, so that any name works: not ASCII,
// not UTF-8 (POSIX), holding "\", in any locale.
#include <cstdint>
#include <cstdio>

#include "ZYLDevices.h"     // IFileHandler, IBinaryIOHandler, Sys
#include "ZYLFileHandler.h" // FindFileFlags
#include "ZYLObjects.h"     // KString, ListOfStrings, ObjModel, Intern
#include "ZYLText.h"        // FromSystemText, ToSystemText, ToUtf8

using namespace ZYL::Objects;
using namespace ZYL::Devices;

#if defined(_WIN32)
#include <windows.h>
// The command line's wide text (wmain): Windows names are UTF-16.
#define HOST_MAIN wmain
static void* LoadModule() {
    return LoadLibraryW(L"ZYLFileHandler.dll"); // found beside the program
}
static void* Symbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
// A console shows UTF-16 as it is; a pipe or a file gets UTF-8, whatever the code page.
static bool Print(std::FILE* stream, const KString& name) {
    HANDLE handle = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode, written;
    if (GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        return WriteConsoleW(handle, name.ToChars(), static_cast<DWORD>(name.GetLen()), &written,
                             nullptr) != 0;
    }
    ZYL::Text::Utf8Text text; // false for a lone surrogate, which no UTF-8 holds
    return ZYL::Text::ToUtf8(name, text) &&
           std::fwrite(text.Text(), 1, text.Length(), stream) == text.Length();
}
#else
#include <dlfcn.h>
#define HOST_MAIN main
static void* LoadModule() {
    return dlopen("libZYLFileHandler.so", RTLD_NOW | RTLD_LOCAL); // found on the run path
}
static void* Symbol(void* module, const char* name) {
    return dlsym(module, name);
}
// The name's own bytes, as ls writes them: right in any locale, and for a name that is no
// UTF-8 the very bytes of the entry.
static bool Print(std::FILE* stream, const KString& name) {
    ZYL::Text::SystemText text;
    return ZYL::Text::ToSystemText(name, text) &&
           std::fwrite(text.Text(), 1, text.Length(), stream) == text.Length();
}
#endif

// What a host does with the handler; 0 when every step worked.
static int UseHandler(IFileHandler& files, const ZYL::Text::SystemChar* name) {
    // The system's text as the module reads it: false only without memory.
    KString wanted;
    if (!ZYL::Text::FromSystemText(name, wanted))
        return 1;
    // A KString* result is a new string on the host heap that the caller deletes; null
    // means no result (here: not found).
    KString* found = files.FindFile(&wanted, FindInCurrentDirectory);
    if (!found) {
        std::fputs("example_host: not found: ", stderr);
        Print(stderr, wanted);
        std::fputs("\n", stderr);
        return 1;
    }
    bool printed = Print(stdout, *found);
    delete found;
    std::puts("");
    if (!printed)
        return 1;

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
    std::fputs("temporary directory: ", stdout);
    printed = Print(stdout, *directory);
    delete directory;
    std::printf(", %d file(s)\n", names.Count());
    return printed && names.Count() > 0 ? 0 : 1;
}

int HOST_MAIN(int argc, ZYL::Text::SystemChar** argv) {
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
