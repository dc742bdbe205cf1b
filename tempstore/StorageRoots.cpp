// The roots of temporary storage: the user's private root and the sweep root, checked.
#include "StorageRoots.h"

#include "zyl/platform/FailureCode.h"

namespace ZYL::Devices {
namespace {

using ZYL::Objects::KString;
using zyl::platform::RootProblem;
using zyl::platform::StorageDirectory;

const wchar_t* Describe(RootProblem problem) {
    switch (problem) {
    case RootProblem::None:
        return L"is usable";
    case RootProblem::Missing:
        return L"is missing";
    case RootProblem::NotMade:
        return L"is missing and cannot be made";
    case RootProblem::NotDirectory:
        return L"is not a directory";
    case RootProblem::Link:
        return L"is a symbolic link";
    case RootProblem::OtherOwner:
        return L"belongs to another user";
    case RootProblem::OpenToOthers:
        return L"can be written by group or others";
    case RootProblem::Unreadable:
        return L"cannot be opened";
    }
    return L"cannot be used";
}

} // namespace

void ReportRefusedRoot(const wchar_t* path, RootProblem problem) {
    {
        // The message goes to the host's error report, whose writing must not hide the
        // reason from the host.
        zyl::platform::KeptFailure kept;
        KString message =
            KString(L"Temporary storage does not use ") + path + L": it " + Describe(problem);
        ZYL::Objects::ObjModel::Error(message.Failed() ? L"Temporary storage refused a directory"
                                                       : message.ToChars(),
                                      nullptr, nullptr, nullptr, 0);
    }
    // A root that exists and is refused gives the module's own code; a missing or
    // unreadable one keeps the system's.
    switch (problem) {
    case RootProblem::Link:
        zyl::platform::Refuse(zyl::platform::Refusal::RefusedLink);
        break;
    case RootProblem::NotDirectory:
        zyl::platform::Refuse(zyl::platform::Refusal::NotADirectory);
        break;
    case RootProblem::OtherOwner:
    case RootProblem::OpenToOthers:
        zyl::platform::Refuse(zyl::platform::Refusal::RefusedTempRoot);
        break;
    case RootProblem::None:
    case RootProblem::Missing:
    case RootProblem::NotMade:
    case RootProblem::Unreadable:
        break;
    }
}

bool OpenSweepRoot(const KString& tempRoot, bool make, KString& base, StorageDirectory& sweepRoot) {
    zyl::platform::SweepRootOpening how;
    bool opened = zyl::platform::OpenSweepRoot(tempRoot.ToChars(), make, sweepRoot, how);
    KString chosen = how.privateRoot.Length() ? tempRoot + how.privateRoot.Text() + L"/" : tempRoot;
    if (!opened) {
        // A missing root is news only where it was to be made.
        if (how.problem != RootProblem::None && (how.problem != RootProblem::Missing || make)) {
            KString path =
                how.refusedSweepRoot ? chosen + L"zyl" : tempRoot + how.privateRoot.Text();
            const wchar_t* name = how.refusedSweepRoot ? L"zyl" : how.privateRoot.Text();
            ReportRefusedRoot(path.Failed() ? name : path.ToChars(), how.problem);
        }
        return false;
    }
    if (chosen.Failed())
        return false;
    base.Swap(chosen);
    return true;
}

} // namespace ZYL::Devices
