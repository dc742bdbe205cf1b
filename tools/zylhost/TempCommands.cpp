// Temporary storage from the terminal: the activated directory, temporary files, the
// registry and the sweep. All but the sweep only make sense within one shell, where one
// handler keeps its state from line to line.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "Handles.h"
#include "Output.h"
#include "Progress.h"
#include "ZYLObjects.h"
#include "zyl/platform/FileSystem.h"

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
std::vector<std::wstring> SweepRootDirectories(ZYL::Devices::IFileHandler& handler,
                                               const KString& sweepRoot) {
    ListOfStrings names;
    handler.FindFiles(sweepRoot, names, true);
    std::vector<std::wstring> directories;
    for (int i = 0; i < names.mCount; ++i)
        if (names.mData[i] != L"." && names.mData[i] != L"..")
            directories.push_back(names.mData[i].ToChars());
    return directories;
}

struct SweepWatch {
    std::wstring root; // with its final separator
    const std::vector<std::wstring>* before;
};

std::string DescribeSweep(void* context, double) {
    auto* watch = static_cast<SweepWatch*>(context);
    std::size_t gone = 0;
    for (const std::wstring& name : *watch->before)
        gone += zyl::platform::GetAttributes((watch->root + name).c_str()) ==
                        zyl::platform::kNoAttributes
                    ? 1
                    : 0;
    return "sweep: " + std::to_string(gone) + " of " + std::to_string(watch->before->size()) +
           " directories gone";
}

std::string JsonList(const std::vector<std::wstring>& paths) {
    std::string list;
    for (const std::wstring& path : paths)
        list += (list.empty() ? "" : ", ") + JsonText(path);
    return "[" + list + "]";
}

} // namespace

int RunSweep(Context& context, const Invocation& invocation) {
    if (!invocation.Operands().empty())
        return BadUsage("sweep takes no arguments");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    OwnedString root(handler->TempDirectory());
    if (!root || root->IsEmpty()) {
        std::fprintf(stderr, "zylhost: sweep: the handler gives no temp root\n");
        return kNotDone;
    }
    KString sweepRoot = *root + L"zyl";
    std::wstring prefix = Text(&sweepRoot) + L"/";
    std::vector<std::wstring> before = SweepRootDirectories(*handler, sweepRoot);
    SweepWatch watch{prefix, &before};
    Progress progress;
    progress.Start(invocation, DescribeSweep, &watch);
    handler->ClearTempDirectory();
    progress.Stop();
    // Counted from what is gone afterwards: the sweep itself answers nothing.
    std::vector<std::wstring> removed, stayed;
    for (const std::wstring& name : before)
        (zyl::platform::GetAttributes((prefix + name).c_str()) == zyl::platform::kNoAttributes
             ? removed
             : stayed)
            .push_back(prefix + name);
    NameFormat format = invocation.Format();
    if (format == NameFormat::Json) {
        std::printf("{\"root\": %s, \"removed\": %s, \"stayed\": %s}\n",
                    JsonText(Text(&sweepRoot)).c_str(), JsonList(removed).c_str(),
                    JsonList(stayed).c_str());
        return kDone;
    }
    for (const std::wstring& path : removed)
        if (format == NameFormat::Nul || invocation.verbose)
            PrintName(path, "", format);
    if (format == NameFormat::Lines)
        Note(invocation, "removed %zu of %zu directories in %s\n", removed.size(), before.size(),
             Shown(Text(&sweepRoot)).c_str());
    return kDone;
}

int RunTempDir(Context& context, const Invocation& invocation) {
    const Arguments& arguments = invocation.Operands();
    if (!arguments.empty())
        return BadUsage("tempdir takes no arguments");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    KString* directory = handler->GetActivatedTempDir();
    if (!directory) {
        std::fprintf(stderr, "zylhost: tempdir: no activated directory (no temp root?)\n");
        return kNotDone;
    }
    std::printf("%s\n", Take(directory).c_str());
    return kDone;
}

int RunTempFile(Context& context, const Invocation& invocation) {
    const Arguments& arguments = invocation.Operands();
    if (!arguments.empty())
        return BadUsage("tempfile takes no arguments");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    KString name;
    if (!handler->TempFileName(name)) {
        std::fprintf(stderr, "zylhost: tempfile: no temporary file could be made\n");
        return kNotDone;
    }
    std::printf("%s\n", Text(name).c_str());
    return kDone;
}

int RunRegister(Context& context, const Invocation& invocation) {
    const Arguments& arguments = invocation.Operands();
    if (arguments.size() != 1)
        return BadUsage("usage: register PATH");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    handler->RegisterTempFile(KString(arguments[0].c_str()));
    Note(invocation, "registered %s (deleted at clear)\n", Shown(arguments[0]).c_str());
    return kDone;
}

int RunUnregister(Context& context, const Invocation& invocation) {
    const Arguments& arguments = invocation.Operands();
    if (arguments.size() != 1)
        return BadUsage("usage: unregister PATH");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    handler->UnregisterTempFile(KString(arguments[0].c_str()));
    Note(invocation, "unregistered %s (the file stays)\n", Shown(arguments[0]).c_str());
    return kDone;
}

int RunClear(Context& context, const Invocation& invocation) {
    const Arguments& arguments = invocation.Operands();
    if (!arguments.empty())
        return BadUsage("clear takes no arguments");
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    handler->Clear();
    Note(invocation, "cleared: registered files and the activated directory deleted\n");
    return kDone;
}

} // namespace zylhost
