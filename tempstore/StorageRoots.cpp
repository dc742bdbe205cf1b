// The roots of temporary storage: the user's private root and the sweep root, checked.
#include "StorageRoots.h"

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

// Opens the entry of the parent as a root; a refusal is reported with the entry's path.
bool OpenCheckedRoot(const StorageDirectory& parent, const KString& parentPath, const wchar_t* name,
                     bool make, StorageDirectory& root) {
    RootProblem problem = root.OpenRoot(parent, name, make);
    if (problem == RootProblem::None)
        return true;
    if (problem != RootProblem::Missing || make) {
        KString path = parentPath + name;
        ReportRefusedRoot(path.Failed() ? name : path.ToChars(), problem);
    }
    return false;
}

} // namespace

void ReportRefusedRoot(const wchar_t* path, RootProblem problem) {
    KString message =
        KString(L"Temporary storage does not use ") + path + L": it " + Describe(problem);
    ZYL::Objects::ObjModel::Error(message.Failed() ? L"Temporary storage refused a directory"
                                                   : message.ToChars(),
                                  nullptr, nullptr, nullptr, 0);
}

bool OpenSweepRoot(const KString& tempRoot, bool make, KString& base, StorageDirectory& sweepRoot) {
    StorageDirectory root;
    if (!root.OpenTempRoot(tempRoot.ToChars()))
        return false;
    KString chosen(tempRoot);
    StorageDirectory own;
    const StorageDirectory* parent = &root;
    if (root.IsOpenToOthers()) {
        zyl::platform::WideText name;
        if (!zyl::platform::PrivateRootName(name) ||
            !OpenCheckedRoot(root, tempRoot, name.Text(), make, own))
            return false;
        chosen = tempRoot + name.Text() + L"/";
        parent = &own;
    }
    if (chosen.Failed() || !OpenCheckedRoot(*parent, chosen, L"zyl", make, sweepRoot))
        return false;
    base.Swap(chosen);
    return true;
}

} // namespace ZYL::Devices
