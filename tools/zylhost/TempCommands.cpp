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
#include "zyl/platform/TempStorage.h"

namespace zylhost {
namespace {

using ZYL::Objects::KString;
using zyl::platform::RootProblem;
using zyl::platform::StorageDirectory;

std::string Text(const KString& text) {
    return Quoted(text.ToChars());
}

// Takes a string that the handler handed out, gives its text and releases it.
std::string Take(KString* text) {
    std::string copy = text ? Text(*text) : std::string();
    delete text;
    return copy;
}

const char* Describe(RootProblem problem) {
    switch (problem) {
    case RootProblem::None:
    case RootProblem::Missing:
        break;
    case RootProblem::NotMade:
        return "refused: missing, and it cannot be made";
    case RootProblem::NotDirectory:
        return "refused: not a directory";
    case RootProblem::Link:
        return "refused: a symbolic link";
    case RootProblem::OtherOwner:
        return "refused: it belongs to another user";
    case RootProblem::OpenToOthers:
        return "refused: group or others can write to it";
    case RootProblem::Unreadable:
        return "refused: it cannot be opened";
    }
    return "refused";
}

// The sweep root reached as the sweep reaches it: through the temp root, the user's own
// directory in it when others may write to it, and "zyl", each opened and checked, never
// through a link. Holding it open, the tool counts what is gone in the very directory it
// listed, whatever its path names by then.
struct SweepRoot {
    std::wstring path;       // without a final separator
    StorageDirectory opened; // closed when there is none to use
    std::wstring refused;    // the root that was refused, when one was
    RootProblem problem = RootProblem::None;
    // The user's own directory in a shared temp root was refused and a private root
    // elsewhere stands in: the handler's message says so, and the sweep goes on there.
    bool standsIn = false;
    std::vector<std::wstring> before; // its directories before the sweep

    void Open(const KString& given) {
        // As the handler takes it: a root without its final separator names the directory.
        std::wstring tempRoot = given.ToChars();
        if (tempRoot.back() != L'/' && tempRoot.back() != L'\\')
            tempRoot += L'/';
        zyl::platform::SweepRootOpening how;
        bool usable = zyl::platform::OpenSweepRoot(tempRoot.c_str(), false, opened, how);
        standsIn = how.privateRoot.refusedProblem != RootProblem::None &&
                   (usable || how.problem == RootProblem::Missing);
        using zyl::platform::RootStage;
        bool privateRefused =
            how.stoppedAt == RootStage::PrivateRoot && how.problem != RootProblem::Missing;
        if (how.stoppedAt == RootStage::TempRoot)
            path = tempRoot;
        else if (privateRefused && !how.base.Length())
            path = how.privateRoot.refused.Text();
        else if (privateRefused)
            path = std::wstring(how.base.Text(), how.base.Length() - 1);
        else
            path = std::wstring(how.base.Text()) + L"zyl";
        if (!usable) {
            // A missing root is no refusal: there is nothing to sweep.
            if (how.problem != RootProblem::None && how.problem != RootProblem::Missing) {
                refused = path;
                problem = how.problem;
            }
            opened.Close();
            return;
        }
        zyl::platform::StorageListing listing;
        if (!listing.Start(opened))
            return;
        while (listing.Next())
            before.push_back(listing.Name());
    }

    bool Gone(const std::wstring& name) const {
        return opened.IsOpen() && !opened.HoldsEntry(name.c_str());
    }
};

std::string DescribeSweep(void* context, double) {
    auto* root = static_cast<const SweepRoot*>(context);
    std::size_t gone = 0;
    for (const std::wstring& name : root->before)
        gone += root->Gone(name) ? 1 : 0;
    return "sweep: " + std::to_string(gone) + " of " + std::to_string(root->before.size()) +
           " directories gone";
}

std::string JsonList(const std::vector<std::wstring>& paths) {
    std::string list;
    for (const std::wstring& path : paths)
        list += (list.empty() ? "" : ", ") + JsonName(path);
    return "[" + list + "]";
}

// The handler for a command that takes no operands; null, with the command's exit status
// in status, when operands were given or no module is loaded.
ZYL::Devices::IFileHandler* HandlerWithoutOperands(Context& context, const Invocation& invocation,
                                                   int& status) {
    if (!invocation.Operands().empty()) {
        status = CheckOperands(invocation, 0);
        return nullptr;
    }
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        status = kNoModule;
    return handler;
}

// register and unregister: one path, handed to the handler's list call, then told.
int RunListChange(Context& context, const Invocation& invocation,
                  void (ZYL::Devices::IFileHandler::*change)(const KString&), const char* told) {
    const Arguments& arguments = invocation.Operands();
    if (arguments.size() != 1)
        return arguments.empty() ? BadUsage(invocation, "missing operand")
                                 : CheckOperands(invocation, 1);
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    (handler->*change)(KString(arguments[0].c_str()));
    Note(invocation, told, Shown(arguments[0]).c_str());
    return kDone;
}

} // namespace

int RunSweep(Context& context, const Invocation& invocation) {
    if (!invocation.Operands().empty())
        return CheckOperands(invocation, 0);
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    // A message while the handler gives a root tells which private root stands in for a
    // refused one: the sweep tells it again, and that is no failure.
    int rootErrors = ZYL::Objects::ObjModel::ErrorCount();
    OwnedString root(handler->TempDirectory());
    if (!root || root->IsEmpty()) {
        std::fprintf(stderr, "zylhost: sweep: the handler gives no temp root\n");
        return kNotDone;
    }
    SweepRoot sweepRoot;
    sweepRoot.Open(*root);
    sweepRoot.standsIn = sweepRoot.standsIn || ZYL::Objects::ObjModel::ErrorCount() != rootErrors;
    Progress progress;
    progress.Start(invocation, DescribeSweep, &sweepRoot);
    // The handler answers nothing; a root that it refuses shows as its error message.
    int errors = ZYL::Objects::ObjModel::ErrorCount();
    handler->ClearTempDirectory();
    progress.Stop();
    if (ZYL::Objects::ObjModel::ErrorCount() != errors &&
        (!sweepRoot.standsIn || sweepRoot.problem != RootProblem::None)) {
        if (sweepRoot.problem != RootProblem::None)
            return FailedWith("sweep", sweepRoot.refused, Describe(sweepRoot.problem));
        return FailedWith("sweep", sweepRoot.path, Narrow(ZYL::Objects::ObjModel::LastError()));
    }
    // Counted from what is gone afterwards, in the sweep root as it was listed.
    std::vector<std::wstring> removed, stayed;
    for (const std::wstring& name : sweepRoot.before)
        (sweepRoot.Gone(name) ? removed : stayed).push_back(sweepRoot.path + L"/" + name);
    NameFormat format = invocation.Format();
    if (format == NameFormat::Json) {
        std::printf("{\"root\": %s, \"removed\": %s, \"stayed\": %s}\n",
                    JsonName(sweepRoot.path).c_str(), JsonList(removed).c_str(),
                    JsonList(stayed).c_str());
        return kDone;
    }
    if (format == NameFormat::Nul) {
        for (const std::wstring& path : removed)
            PrintName(path, "", format);
        return kDone;
    }
    if (invocation.verbose)
        for (const std::wstring& path : removed) {
            std::printf("removed ");
            PrintName(path, "", format);
        }
    Note(invocation, "removed %zu of %zu directories in %s\n", removed.size(),
         sweepRoot.before.size(), Shown(sweepRoot.path).c_str());
    return kDone;
}

int RunTempDir(Context& context, const Invocation& invocation) {
    int status = kDone;
    ZYL::Devices::IFileHandler* handler = HandlerWithoutOperands(context, invocation, status);
    if (!handler)
        return status;
    KString* directory = handler->GetActivatedTempDir();
    if (!directory) {
        std::fprintf(stderr, "zylhost: tempdir: no activated directory (no temp root?)\n");
        return kNotDone;
    }
    std::printf("%s\n", Take(directory).c_str());
    return kDone;
}

int RunTempFile(Context& context, const Invocation& invocation) {
    int status = kDone;
    ZYL::Devices::IFileHandler* handler = HandlerWithoutOperands(context, invocation, status);
    if (!handler)
        return status;
    KString name;
    if (!handler->TempFileName(name)) {
        std::fprintf(stderr, "zylhost: tempfile: no temporary file could be made\n");
        return kNotDone;
    }
    std::printf("%s\n", Text(name).c_str());
    return kDone;
}

int RunRegister(Context& context, const Invocation& invocation) {
    return RunListChange(context, invocation, &ZYL::Devices::IFileHandler::RegisterTempFile,
                         "registered %s (deleted at clear)\n");
}

int RunUnregister(Context& context, const Invocation& invocation) {
    return RunListChange(context, invocation, &ZYL::Devices::IFileHandler::UnregisterTempFile,
                         "unregistered %s (the file stays)\n");
}

int RunClear(Context& context, const Invocation& invocation) {
    int status = kDone;
    ZYL::Devices::IFileHandler* handler = HandlerWithoutOperands(context, invocation, status);
    if (!handler)
        return status;
    handler->Clear();
    Note(invocation, "cleared: registered files and the activated directory deleted\n");
    return kDone;
}

} // namespace zylhost
