// The file-system commands: the well-known directories, listing a directory, making a
// tree, deleting and copying a file, each through the registered handler. A failure is
// told with the system's reason, which the tool asks the platform for afterwards: the
// handler's operations answer only true or false.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "Handles.h"
#include "Progress.h"
#include "ZYLObjects.h"
#include "zyl/platform/FileKind.h"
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
    if (int code = CheckOperands(invocation, 0))
        return code;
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
        if (format == NameFormat::Json) {
            json += std::string(json.size() > 1 ? ", " : "") + "\"" + directory.label +
                    "\": " + (Had(directory) ? JsonName(path) : "null");
        } else if (format == NameFormat::Nul) {
            PrintName(path, "", format);
        } else if (Had(directory)) {
            std::printf("%-11s ", directory.label);
            PrintName(path, "", format);
        } else {
            std::printf("%-11s (none)\n", directory.label);
        }
    }
    if (format == NameFormat::Json)
        std::printf("%s}\n", json.c_str());
    for (const Directory& directory : directories)
        if (!Had(directory))
            std::fprintf(stderr, "zylhost: dirs: the handler gives no %s directory\n",
                         directory.label);
    return all ? kDone : kNotDone;
}

namespace {

struct Listed {
    std::wstring name;
    std::string bytes; // what the C locale sorts: the name's bytes
    bool subdirectory;
};

// The entries of the directory as FindFiles gives them: the subdirectories, then the other
// entries, each group in the platform's order. failure gets the reason that a listing left,
// 0 when none did.
std::vector<Listed> ListEntries(IFileHandler& handler, const KString& path, bool directories,
                                bool files, int& failure) {
    std::vector<Listed> entries;
    failure = 0;
    for (bool subdirectory : {true, false}) {
        if (!(subdirectory ? directories : files))
            continue;
        ZYL::Objects::ListOfStrings names;
        zyl::platform::SetLastFailure(0);
        handler.FindFiles(path, names, subdirectory);
        if (failure == 0)
            failure = zyl::platform::LastFailure();
        for (int i = 0; i < names.Count(); ++i) {
            std::wstring name = names[i].ToChars();
            entries.push_back({name, NameBytes(name), subdirectory});
        }
    }
    return entries;
}

} // namespace

int RunList(Context& context, const Invocation& invocation) {
    bool directories = !invocation.Has("--files"), files = !invocation.Has("--dirs");
    if (!directories && !files)
        return BadUsage(invocation, "--dirs and --files exclude each other");
    if (int code = CheckOperands(invocation, 1))
        return code;
    const std::wstring directory =
        invocation.Operands().empty() ? std::wstring(L".") : invocation.Operands()[0];
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    KString path(directory.c_str());
    if (!handler->IsDirectory(&path))
        return Failed("ls", directory, "not a directory");

    int failure = 0;
    std::vector<Listed> entries = ListEntries(*handler, path, directories, files, failure);
    // FindFiles answers nothing for a directory that it may not read, and "." and ".." alone
    // for one that fails while it is read (the platform yields those first): the answers it
    // gives for a directory without entries too (but a Windows drive root, which has no
    // "."). Only a failure leaves a reason.
    bool onlyDots = std::all_of(entries.begin(), entries.end(), [](const Listed& entry) {
        return entry.name == L"." || entry.name == L"..";
    });
#if defined(_WIN32)
    // Windows ends every listing with a code (no more files) left behind: only an empty
    // answer is a failure there.
    onlyDots = entries.empty();
#endif
    if (onlyDots && failure != 0)
        return FailedWithCode("ls", directory, failure, "cannot be listed");
    // By name in the C locale, byte by byte, as coreutils ls sorts there; -U keeps the
    // listing's order.
    if (!invocation.Has("--unsorted"))
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Listed& a, const Listed& b) { return a.bytes < b.bytes; });

    NameFormat format = invocation.Format();
    std::string json;
    // Directories with a final "/". -0 and --json leave out "." and "..", which no script
    // wants.
    for (const Listed& entry : entries) {
        bool dots = entry.name == L"." || entry.name == L"..";
        if (format == NameFormat::Json && !dots)
            json += std::string(json.empty() ? "" : ", ") + "{\"name\": " + JsonName(entry.name) +
                    ", \"type\": \"" + (entry.subdirectory ? "directory" : "file") + "\"}";
        else if (format != NameFormat::Json && !(dots && format == NameFormat::Nul))
            PrintName(entry.name, entry.subdirectory ? "/" : "", format);
    }
    if (format == NameFormat::Json)
        std::printf("{\"directory\": %s, \"entries\": [%s]}\n", JsonName(directory).c_str(),
                    json.c_str());
    return kDone;
}

int RunMakeDirectory(Context& context, const Invocation& invocation) {
    if (invocation.Operands().empty())
        return BadUsage(invocation, "missing operand");
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    int code = kDone;
    for (const std::wstring& shown : invocation.Operands()) {
        KString path(shown.c_str());
        bool existed = handler->IsDirectory(&path);
        if (!handler->MakeDirectory(&path)) {
            code = Failed("mkdir", shown, "could not be made");
            continue;
        }
        // The handler counts an entry of the name as made, whatever its kind.
        if (!handler->IsDirectory(&path)) {
            code = FailedWith("mkdir", shown, "stands already, and is no directory");
            continue;
        }
        if (invocation.verbose)
            std::printf("%s %s\n", existed ? "stood already:" : "made", Shown(shown).c_str());
    }
    return code;
}

int RunRemove(Context& context, const Invocation& invocation) {
    bool force = invocation.Has("--force");
    // rm -f with nothing to remove does nothing, as coreutils does.
    if (invocation.Operands().empty())
        return force ? kDone : BadUsage(invocation, "missing operand");
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    int code = kDone;
    for (const std::wstring& path : invocation.Operands()) {
        if (handler->DelFile(KString(path.c_str()))) {
            if (invocation.verbose)
                std::printf("deleted %s\n", Shown(path).c_str());
            continue;
        }
        int failure = zyl::platform::LastFailure();
        // -f: a file that is not there is no failure; any other reason still is.
        if (force && zyl::platform::KindOf(path.c_str()) == zyl::platform::FileKind::Missing)
            continue;
        code = FailedWithCode("rm", path, failure, "could not be deleted");
    }
    return code;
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

// The last component of a path, without the separators after it: what cp FILE DIR names
// the copy in DIR.
std::wstring LastComponent(const std::wstring& path) {
    std::size_t end = path.size();
    while (end > 1 && (path[end - 1] == L'/' || path[end - 1] == L'\\'))
        --end;
    std::size_t start = path.find_last_of(L"/\\", end - 1);
    start = start == std::wstring::npos ? 0 : start + 1;
    return path.substr(start, end - start);
}

std::wstring JoinedPath(const std::wstring& directory, const std::wstring& name) {
    bool separated = !directory.empty() && (directory.back() == L'/' || directory.back() == L'\\');
    return directory + (separated ? L"" : L"/") + name;
}

// What a source that is no regular file is, in the words of the refusal; null for a file.
const char* NotAFile(zyl::platform::FileKind kind) {
    using zyl::platform::FileKind;
    switch (kind) {
    case FileKind::Fifo:
        return "a FIFO";
    case FileKind::Socket:
        return "a socket";
    case FileKind::CharacterDevice:
        return "a character device";
    case FileKind::BlockDevice:
        return "a block device";
    case FileKind::Other:
        return "no regular file";
    default:
        return nullptr;
    }
}

// One copy from the file to the target path, through DoFileCopy; kDone or, after telling
// why, kNotDone. The reason names the side that is in the way: the source when it cannot
// be read or is no regular file, else the target.
int CopyOne(IFileHandler& handler, const Invocation& invocation, const std::wstring& from,
            const std::wstring& to) {
    KString source(from.c_str());
    if (handler.IsDirectory(&source))
        return FailedWith("cp", from, "not copied: a directory, and cp copies files");
    CopyWatch watch{&to, 0};
    zyl::platform::FileSize(from.c_str(), watch.total);
    Progress progress;
    // The copy writes the target from its start, so its length is the count copied.
    progress.Start(invocation, DescribeCopy, &watch);
    bool copied = handler.DoFileCopy(source, KString(to.c_str()));
    int failure = zyl::platform::LastFailure();
    progress.Stop();
    if (!copied) {
        if (const char* kind = NotAFile(zyl::platform::KindOf(from.c_str())))
            return FailedWith("cp", from,
                              std::string("not copied: ") + kind + ", and cp copies regular files");
        // The reason is the copy's own; the name shown is the source when there is none.
        bool sourceMissing =
            zyl::platform::KindOf(from.c_str()) == zyl::platform::FileKind::Missing;
        return FailedWithCode("cp", sourceMissing ? from : to, failure,
                              "could not be written (or it is the source itself)");
    }
    if (invocation.verbose)
        std::printf("copied %s to %s (%s)\n", Shown(from).c_str(), Shown(to).c_str(),
                    ShownBytes(static_cast<double>(watch.total)).c_str());
    return kDone;
}

} // namespace

int RunCopy(Context& context, const Invocation& invocation) {
    const Arguments& operands = invocation.Operands();
    if (operands.empty())
        return BadUsage(invocation, "missing file operand");
    if (operands.size() == 1)
        return BadUsage(invocation, "missing destination file operand after " + Shown(operands[0]));
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    // cp FILE TARGET copies to TARGET, or into it when it is a directory; cp FILE... DIR
    // copies each file into DIR under its own name.
    const std::wstring& target = operands.back();
    KString targetText(target.c_str());
    bool intoDirectory = handler->IsDirectory(&targetText);
    if (operands.size() > 2 && !intoDirectory)
        return FailedWith("cp", target, "not a directory, and cp of several files copies into one");
    int code = kDone;
    for (std::size_t i = 0; i + 1 < operands.size(); ++i) {
        std::wstring to = intoDirectory ? JoinedPath(target, LastComponent(operands[i])) : target;
        if (CopyOne(*handler, invocation, operands[i], to) != kDone)
            code = kNotDone;
    }
    return code;
}

} // namespace zylhost
