// The file-system commands: the well-known directories, listing a directory, making a
// tree, deleting and copying a file, each through the registered handler. A failure is
// told with the system's reason, which the tool asks the platform for afterwards: the
// handler's operations answer only true or false.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "Handles.h"
#include "Progress.h"
#include "ZYLObjects.h"
#include "zyl/platform/FileSystem.h"

namespace zylhost {
namespace {

using ZYL::Devices::IFileHandler;
using ZYL::Objects::KString;

struct Directory {
    const char* label; // as the lines and the JSON document name it
    OwnedString path;
};

bool Had(const Directory& directory) {
    return directory.path && !directory.path->IsEmpty();
}

} // namespace

int RunDirs(Context& context, const Invocation& invocation) {
    if (!invocation.Operands().empty())
        return BadUsage("dirs takes no arguments");
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    Directory directories[] = {{"executable", OwnedString(handler->ExeDirectory())},
                               {"current", OwnedString(handler->CurrentDirectory())},
                               {"temp", OwnedString(handler->TempDirectory())}};
    bool all = true;
    NameFormat format = invocation.Format();
    std::string json = "{";
    for (const Directory& directory : directories) {
        all = all && Had(directory);
        std::wstring path = Had(directory) ? Text(directory.path.get()) : std::wstring();
        if (format == NameFormat::Json)
            json += std::string(json.size() > 1 ? ", " : "") + "\"" + directory.label +
                    "\": " + (Had(directory) ? JsonText(path) : "null");
        else if (format == NameFormat::Nul)
            PrintName(path, "", format);
        else if (Had(directory))
            std::printf("%-11s %s\n", directory.label, Shown(path).c_str());
        else
            std::printf("%-11s (none)\n", directory.label);
    }
    if (format == NameFormat::Json)
        std::printf("%s}\n", json.c_str());
    for (const Directory& directory : directories)
        if (!Had(directory))
            std::fprintf(stderr, "zylhost: dirs: the handler gives no %s directory\n",
                         directory.label);
    return all ? kDone : kNotDone;
}

int RunList(Context& context, const Invocation& invocation) {
    bool directories = !invocation.Has("--files"), files = !invocation.Has("--dirs");
    if (invocation.Operands().size() != 1 || (!directories && !files))
        return BadUsage("ls takes one directory and at most one of --dirs and --files");
    const std::wstring& directory = invocation.Operands()[0];
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    KString path(directory.c_str());
    if (!handler->IsDirectory(&path))
        return Failed("ls", directory, "not a directory");

    ZYL::Objects::ListOfStrings subdirectories, others;
    // FindFiles gives nothing both for a directory that it may not read and for one without
    // entries (a Windows drive root); only the first leaves a reason.
    zyl::platform::SetLastFailure(0);
    if (directories)
        handler->FindFiles(path, subdirectories, true);
    int code = zyl::platform::LastFailure();
    if (files)
        handler->FindFiles(path, others, false);
    if (!directories)
        code = zyl::platform::LastFailure();
    bool nothing = (directories ? subdirectories.Count() : others.Count()) == 0;
    if (nothing && code != 0)
        return FailedWithCode("ls", directory, code, "cannot be listed");

    NameFormat format = invocation.Format();
    std::string json;
    // Subdirectories first, marked with a final "/", then the other entries, each group
    // in the platform's order. -0 and --json leave out "." and "..", which no script wants.
    auto emit = [&](const ZYL::Objects::ListOfStrings& names, bool subdirectory) {
        for (int i = 0; i < names.Count(); ++i) {
            std::wstring name = names[i].ToChars();
            bool dots = name == L"." || name == L"..";
            if (format == NameFormat::Json && !dots)
                json += std::string(json.empty() ? "" : ", ") + "{\"name\": " + JsonText(name) +
                        ", \"type\": \"" + (subdirectory ? "directory" : "file") + "\"}";
            else if (format != NameFormat::Json && !(dots && format == NameFormat::Nul))
                PrintName(name, subdirectory ? "/" : "", format);
        }
    };
    emit(subdirectories, true);
    emit(others, false);
    if (format == NameFormat::Json)
        std::printf("{\"directory\": %s, \"entries\": [%s]}\n", JsonText(directory).c_str(),
                    json.c_str());
    return kDone;
}

int RunMakeDirectory(Context& context, const Invocation& invocation) {
    if (invocation.Operands().size() != 1)
        return BadUsage("mkdir takes one path");
    const std::wstring& shown = invocation.Operands()[0];
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    KString path(shown.c_str());
    bool existed = handler->IsDirectory(&path);
    if (!handler->MakeDirectory(&path))
        return Failed("mkdir", shown, "could not be made");
    // The handler counts an entry of the name as made, whatever its kind.
    if (!handler->IsDirectory(&path))
        return Failed("mkdir", shown, "stands already, and is no directory");
    if (invocation.verbose)
        std::printf("%s %s\n", existed ? "stood already:" : "made", Shown(shown).c_str());
    return kDone;
}

int RunRemove(Context& context, const Invocation& invocation) {
    if (invocation.Operands().size() != 1)
        return BadUsage("rm takes one path");
    const std::wstring& path = invocation.Operands()[0];
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    if (!handler->DelFile(KString(path.c_str())))
        return Failed("rm", path, "could not be deleted");
    if (invocation.verbose)
        std::printf("deleted %s\n", Shown(path).c_str());
    return kDone;
}

namespace {

struct CopyWatch {
    const std::wstring* target;
    std::uint64_t total;
};

std::string DescribeCopy(void* context, double) {
    auto* watch = static_cast<CopyWatch*>(context);
    std::uint64_t written = 0;
    zyl::platform::FileSize(watch->target->c_str(), written);
    return "cp: " + ShownBytes(static_cast<double>(written)) + " of " +
           ShownBytes(static_cast<double>(watch->total)) + " copied";
}

} // namespace

int RunCopy(Context& context, const Invocation& invocation) {
    if (invocation.Operands().size() != 2)
        return BadUsage("cp takes a source and a target");
    const std::wstring &from = invocation.Operands()[0], &to = invocation.Operands()[1];
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    CopyWatch watch{&to, 0};
    zyl::platform::FileSize(from.c_str(), watch.total);
    Progress progress;
    // The copy writes the target from its start, so its length is the count copied.
    progress.Start(invocation, DescribeCopy, &watch);
    bool copied = handler->DoFileCopy(KString(from.c_str()), KString(to.c_str()));
    int code = zyl::platform::LastFailure();
    progress.Stop();
    if (!copied) {
        // The reason is the copy's own; the name shown is the source when there is none.
        bool sourceMissing =
            zyl::platform::GetAttributes(from.c_str()) == zyl::platform::kNoAttributes;
        return FailedWithCode("cp", sourceMissing ? from : to, code,
                              "could not be written (or it is the source itself)");
    }
    if (invocation.verbose)
        std::printf("copied %s to %s (%s)\n", Shown(from).c_str(), Shown(to).c_str(),
                    ShownBytes(static_cast<double>(watch.total)).c_str());
    return kDone;
}

} // namespace zylhost
