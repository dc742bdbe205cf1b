// A refused root's problem in the words of a POSIX user: links and mode bits.
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {

const RootProblemWords kRootProblemWords = {L"is a symbolic link", L"belongs to another user",
                                            L"can be written by group or others"};

} // namespace zyl::platform
