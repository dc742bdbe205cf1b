#include "zyl/platform/FailureReason.h"

#include <windows.h>

namespace zyl::platform {

// The system's message for the code, without its final full stop and line break.
bool DescribeFailure(int code, Utf8Text& reason) noexcept {
    reason.Assign("", 0);
    if (code == 0)
        return false;
    DWORD error = static_cast<DWORD>(code);
    wchar_t buffer[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, buffer, 512, nullptr);
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                          buffer[length - 1] == L'.' || buffer[length - 1] == L' '))
        --length;
    if (length == 0) {
        char text[32];
        int written = wsprintfA(text, "system error %lu", static_cast<unsigned long>(error));
        return reason.Assign(text, static_cast<std::size_t>(written));
    }
    buffer[length] = 0;
    return ToUtf8(buffer, reason);
}

} // namespace zyl::platform
