// Temporary storage from the terminal: the activated directory, temporary files, the
// registry and the sweep. All but the sweep only make sense within one shell, where one
// handler keeps its state from line to line.
#include <cstdio>
#include <set>
#include <string>

#include "Commands.h"
#include "Output.h"
#include "ZYLObjects.h"
#include "zyl/platform/TempStorage.h"

namespace zylhost {
namespace {

using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;

std::string Text(const KString& text) {
    return Narrow(text.ToChars());
}

// Takes a string that the handler handed out, gives its text and releases it.
std::string Take(KString* text) {
    std::string copy = text ? Text(*text) : std::string();
    delete text;
    return copy;
}

// The directories directly in the sweep root, reached as the sweep reaches it: through the
// temp root, the user's own directory in it when others may write to it, and "zyl", each
// opened and checked, never through a link. shown receives the sweep root's path. Empty when
// there is no sweep root to use.
std::set<std::string> SweepRootDirectories(const KString& tempRoot, std::string& shown) {
    using zyl::platform::RootProblem;
    std::set<std::string> directories;
    zyl::platform::StorageDirectory root;
    zyl::platform::StorageDirectory own;
    zyl::platform::StorageDirectory sweepRoot;
    std::wstring path = tempRoot.ToChars();
    if (!root.OpenTempRoot(path.c_str()))
        return directories;
    const zyl::platform::StorageDirectory* parent = &root;
    zyl::platform::WideText name;
    if (root.IsOpenToOthers()) {
        if (!zyl::platform::PrivateRootName(name) ||
            own.OpenRoot(root, name.Text(), false) != RootProblem::None)
            return directories;
        path += name.Text() + std::wstring(L"/");
        parent = &own;
    }
    path += L"zyl";
    shown = Narrow(path.c_str());
    zyl::platform::StorageListing listing;
    if (sweepRoot.OpenRoot(*parent, L"zyl", false) != RootProblem::None ||
        !listing.Start(sweepRoot))
        return directories;
    while (listing.Next())
        directories.insert(Narrow(listing.Name()));
    return directories;
}

} // namespace

// Counted from what is gone: a directory listed before the sweep and not after it.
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
    std::string shown;
    std::set<std::string> before = SweepRootDirectories(*root, shown);
    int errors = ZYL::Objects::ObjModel::ErrorCount();
    handler->ClearTempDirectory();
    if (ZYL::Objects::ObjModel::ErrorCount() != errors) {
        delete root;
        std::fprintf(stderr, "zylhost: the sweep deleted nothing: its root was refused\n");
        return kNotDone;
    }
    std::set<std::string> after = SweepRootDirectories(*root, shown);
    delete root;
    int removed = 0;
    for (const std::string& name : before) {
        if (!after.count(name)) {
            std::printf("removed %s\n", name.c_str());
            ++removed;
        }
    }
    std::printf("removed %d of %zu directories in %s\n", removed, before.size(),
                shown.empty() ? "the sweep root" : shown.c_str());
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
    std::printf("registered %s (deleted at clear)\n", Narrow(arguments[0]).c_str());
    return kDone;
}

int RunUnregister(Context& context, const Arguments& arguments) {
    if (arguments.size() != 1)
        return BadUsage("usage: unregister PATH");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    handler->UnregisterTempFile(KString(arguments[0].c_str()));
    std::printf("unregistered %s (the file stays)\n", Narrow(arguments[0]).c_str());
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
