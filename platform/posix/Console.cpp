#include "zyl/platform/Console.h"

namespace zyl::platform {

void UseUtf8Console() noexcept {}

} // namespace zyl::platform
