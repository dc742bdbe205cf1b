// zylhost rmtree: one DeleteDirectory call, told entry by entry. The call gives only true
// or false, so the tool takes a list of the tree first (without following a link, as the
// call itself does) when it is to show progress or each entry, and afterwards counts what
// is gone; what stays is looked at to tell the first entry that could not go, and why.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "Progress.h"
#include "ZYLObjects.h"
#include "zyl/platform/FileSystem.h"

namespace zylhost {
namespace {

struct Entry {
    std::wstring path;
};

bool IsGone(const Entry& entry) {
    return zyl::platform::GetAttributes(entry.path.c_str()) == zyl::platform::kNoAttributes;
}

// The entries below the directory, each directory after what it holds: the order in which
// the delete walk takes them, since it lists each directory in the platform's order too.
void ListTree(const std::wstring& directory, std::vector<Entry>& entries) {
    zyl::platform::DirectoryEnumeration listing;
    if (listing.StartWithoutFollowing((directory + L"/*").c_str()) !=
        zyl::platform::EnumerationStart::Started)
        return;
    do {
        std::wstring name = listing.Name();
        if (name == L"." || name == L"..")
            continue;
        std::uint32_t attributes = listing.Attributes();
        std::wstring path = directory + L"/" + name;
        bool isDirectory = (attributes & zyl::platform::kAttributeDirectory) != 0;
        bool isLink = (attributes & zyl::platform::kAttributeReparsePoint) != 0;
        if (isDirectory && !isLink)
            ListTree(path, entries);
        entries.push_back({path});
    } while (listing.Next());
}

// The path without its final separators, so that names join it with one ("/" stays).
std::wstring WithoutFinalSeparators(std::wstring path) {
    while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\'))
        path.pop_back();
    return path;
}

// What the progress line reads: the entries listed, and how far the walk is. The walk takes
// the entries in the listed order, so the first one still there marks how far it got.
struct Watch {
    const std::vector<Entry>* entries;
    std::size_t gone = 0; // written only on the ticker's thread while the call runs
};

std::string DescribeRemoval(void* context, double seconds) {
    auto* watch = static_cast<Watch*>(context);
    while (watch->gone < watch->entries->size() && IsGone((*watch->entries)[watch->gone]))
        ++watch->gone;
    char line[128];
    std::snprintf(line, sizeof line, "rmtree: %zu of %zu entries removed, %.0f/s", watch->gone,
                  watch->entries->size(), seconds > 0 ? watch->gone / seconds : 0.0);
    return line;
}

} // namespace

int RunRemoveTree(Context& context, const Invocation& invocation) {
    if (invocation.Operands().empty())
        return BadUsage(invocation, "missing operand");
    if (int code = CheckOperands(invocation, 1))
        return code;
    const std::wstring& given = invocation.Operands()[0];
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    std::wstring root = WithoutFinalSeparators(given);

    std::vector<Entry> entries;
    bool told = invocation.verbose || Progress::Wanted(invocation);
    if (told) {
        ListTree(root, entries);
        entries.push_back({root});
    }
    Watch watch{&entries};
    Progress progress;
    if (told)
        progress.Start(invocation, DescribeRemoval, &watch);
    bool removed = handler->DeleteDirectory(ZYL::Objects::KString(given.c_str()));
    int code = zyl::platform::LastFailure(); // the reason, when it is false
    progress.Stop();

    if (invocation.verbose)
        for (const Entry& entry : entries)
            if (IsGone(entry))
                std::printf("removed %s\n", Shown(entry.path).c_str());
    if (removed)
        return kDone;
    // The delete refuses a path that ends in "." or "..": it names the directory that holds
    // the tree, or the one above, rather than a tree of its own.
    std::wstring last = root.substr(
        root.find_last_of(L"/\\") == std::wstring::npos ? 0 : root.find_last_of(L"/\\") + 1);
    if (last == L"." || last == L"..")
        return FailedWith("rmtree", given,
                          "the last component \"" + Narrow(last) +
                              "\" is refused: name the directory itself");
    if (zyl::platform::GetAttributes(root.c_str()) == zyl::platform::kNoAttributes ||
        !(zyl::platform::GetAttributes(root.c_str()) & zyl::platform::kAttributeDirectory))
        return FailedWithCode("rmtree", given, code, "not a directory");
    // The reason is that of the first entry that could not go. That entry is the first one
    // that stays, in the walk's order: everything in it went.
    std::vector<Entry> staying;
    ListTree(root, staying);
    staying.push_back({root});
    return FailedWithCode("rmtree", staying.front().path, code, "not removed");
}

} // namespace zylhost
