#pragma once

#include "zyl/platform/Text.h"

namespace zyl::platform {

// The system's own text for a failure code as the file service leaves it after a failed
// operation (errno on POSIX, the thread's last error on Windows; LastFailure()), such as
// "Permission denied", for a tool that reports the failure. False, with reason empty, for
// the code 0: the operation did not say why.
bool DescribeFailure(int code, Utf8Text& reason) noexcept;

} // namespace zyl::platform
