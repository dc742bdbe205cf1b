// Temporary storage from the terminal: the activated directory, temporary files, the
// registry and the sweep. All but the sweep only make sense within one shell, where one
// handler keeps its state from line to line.
#include <cstdio>
#include <set>
#include <string>

#include "Commands.h"
#include "Output.h"
#include "ZYLObjects.h"

namespace zylhost {
namespace {

using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;

std::string Text(const KString& text) {
    return Shown(text.ToChars());
}

// Takes a string that the handler handed out, gives its text and releases it.
std::string Take(KString* text) {
    std::string copy = text ? Text(*text) : std::string();
    delete text;
    return copy;
}

// The directories directly in the sweep root, "." and ".." left out.
std::set<std::string> SweepRootDirectories(ZYL::Devices::IFileHandler& handler,
                                           const KString& sweepRoot) {
    ListOfStrings names;
    handler.FindFiles(sweepRoot, names, true);
    std::set<std::string> directories;
    for (int i = 0; i < names.mCount; ++i)
        if (names.mData[i] != L"." && names.mData[i] != L"..")
            directories.insert(Text(names.mData[i]));
    return directories;
}

} // namespace

int RunSweep(Context& context, const Arguments& arguments) {
    if (!arguments.empty())
        return BadUsage("sweep takes no arguments");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    KString* root = handler->TempDirectory();
    if (!root || root->IsEmpty()) {
        delete root;
        std::fprintf(stderr, "zylhost: the handler gives no temp root\n");
        return kNotDone;
    }
    KString sweepRoot = *root + L"zyl";
    delete root;
    std::set<std::string> before = SweepRootDirectories(*handler, sweepRoot);
    handler->ClearTempDirectory();
    std::set<std::string> after = SweepRootDirectories(*handler, sweepRoot);
    int removed = 0;
    for (const std::string& name : before)
        removed += after.count(name) ? 0 : 1;
    std::printf("removed %d of %zu directories in %s\n", removed, before.size(),
                Text(sweepRoot).c_str());
    return kDone;
}

int RunTempDir(Context& context, const Arguments& arguments) {
    if (!arguments.empty())
        return BadUsage("tempdir takes no arguments");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    KString* directory = handler->GetActivatedTempDir();
    if (!directory) {
        std::fprintf(stderr, "zylhost: no activated directory (no temp root?)\n");
        return kNotDone;
    }
    std::printf("%s\n", Take(directory).c_str());
    return kDone;
}

int RunTempFile(Context& context, const Arguments& arguments) {
    if (!arguments.empty())
        return BadUsage("tempfile takes no arguments");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    KString name;
    if (!handler->TempFileName(name)) {
        std::fprintf(stderr, "zylhost: no temporary file could be made\n");
        return kNotDone;
    }
    std::printf("%s\n", Text(name).c_str());
    return kDone;
}

int RunRegister(Context& context, const Arguments& arguments) {
    if (arguments.size() != 1)
        return BadUsage("usage: register PATH");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    handler->RegisterTempFile(KString(arguments[0].c_str()));
    std::printf("registered %s (deleted at clear)\n", Shown(arguments[0]).c_str());
    return kDone;
}

int RunUnregister(Context& context, const Arguments& arguments) {
    if (arguments.size() != 1)
        return BadUsage("usage: unregister PATH");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    handler->UnregisterTempFile(KString(arguments[0].c_str()));
    std::printf("unregistered %s (the file stays)\n", Shown(arguments[0]).c_str());
    return kDone;
}

int RunClear(Context& context, const Arguments& arguments) {
    if (!arguments.empty())
        return BadUsage("clear takes no arguments");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    handler->Clear();
    std::printf("cleared: registered files and the activated directory deleted\n");
    return kDone;
}

} // namespace zylhost
