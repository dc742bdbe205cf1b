// A refused root's problem in the words of a POSIX user: links and mode bits.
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

} // namespace zyl::platform
