/*
 * Turns an errno value into the C library's text for it, with 0 counting as no failure.
 */
#include "zyl/platform/FailureReason.h"

#include <cstring>

namespace zyl::platform {

bool DescribeFailure(int code, Utf8Text& reason) noexcept {
    reason.Assign("", 0);
    if (code == 0)
        return false;
    const char* text = std::strerror(code);
    return reason.Assign(text, std::strlen(text));
}

} // namespace zyl::platform
