#include "zyl/platform/Console.h"

#include <windows.h>

namespace zyl::platform {

void UseUtf8Console() noexcept {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

} // namespace zyl::platform
