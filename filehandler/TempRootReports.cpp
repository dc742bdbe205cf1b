// What temporary storage tells the host of a root that it refuses.
#include "TempRootReports.h"

#include "zyl/platform/FailureCode.h"

namespace ZYL::Devices {
namespace {

using ZYL::Objects::KString;
using zyl::platform::PrivateRootChoice;
using zyl::platform::RootProblem;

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
        return zyl::platform::kRootProblemWords.link;
    case RootProblem::OtherOwner:
        return zyl::platform::kRootProblemWords.otherOwner;
    case RootProblem::OpenToOthers:
        return zyl::platform::kRootProblemWords.openToOthers;
    case RootProblem::Unreadable:
        return L"cannot be opened";
    }
    return L"cannot be used";
}

// The code of a refused root that the host reads after the failure: the module's own for a
// root that exists and is refused; a missing or unreadable one keeps the system's.
void SetRefusalCode(RootProblem problem) {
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

void Report(const KString& message) {
    // The message goes to the host's error report, whose writing must not hide the
    // reason from the host.
    zyl::platform::KeptFailure kept;
    ZYL::Objects::ObjModel::Error(message.Failed() ? L"Temporary storage refused a directory"
                                                   : message.ToChars(),
                                  nullptr, nullptr, nullptr, 0);
}

} // namespace

KString RootName(const zyl::platform::WideText& directory) {
    std::size_t length = directory.Length();
    KString text(directory.Text());
    return length && directory.Text()[length - 1] == L'/' ? text.Left(length - 1) : text;
}

void ReportRefusedRoot(const wchar_t* path, RootProblem problem) {
    Report(KString(L"Temporary storage does not use ") + path + L": it " + Describe(problem));
    SetRefusalCode(problem);
}

void ReportPrivateRoot(const PrivateRootChoice& choice) {
    if (choice.refusedProblem == RootProblem::None)
        return;
    KString message = KString(L"Temporary storage does not use ") + choice.refused.Text() +
                      L": it " + Describe(choice.refusedProblem);
    if (!choice.path.Length())
        message += L", and there is no private root to use instead";
    else if (choice.problem == RootProblem::None || choice.problem == RootProblem::Missing)
        message += KString(L"; it uses ") + choice.path.Text() + L" instead";
    else
        message += KString(L", nor ") + RootName(choice.path) + L": it " + Describe(choice.problem);
    Report(message);
    // Where no private root stands in, the refusal is the failure's reason.
    if (!choice.path.Length())
        SetRefusalCode(choice.refusedProblem);
    else if (choice.problem != RootProblem::None && choice.problem != RootProblem::Missing)
        SetRefusalCode(choice.problem);
}

} // namespace ZYL::Devices
