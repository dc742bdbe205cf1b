// A refused root's problem in the words of a Windows user: reparse points and access rules.
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {

const RootProblemWords kRootProblemWords = {
    L"is a junction or symbolic link", L"belongs to another user or cannot be opened by this one",
    L"has access rules that let other users change it"};

} // namespace zyl::platform
