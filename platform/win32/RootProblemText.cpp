// A refused root's problem in the words of a Windows user: reparse points and access rules.
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {

const wchar_t* DescribeRootProblem(RootProblem problem) noexcept {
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
        return L"is a junction or symbolic link";
    case RootProblem::OtherOwner:
        return L"belongs to another user or cannot be opened by this one";
    case RootProblem::OpenToOthers:
        return L"has access rules that let other users change it";
    case RootProblem::Unreadable:
        return L"cannot be opened";
    }
    return L"cannot be used";
}

} // namespace zyl::platform
