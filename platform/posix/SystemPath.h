#pragma once

#include "zyl/platform/Text.h"

namespace zyl::platform::posix {

// The path as the POSIX calls take it: UTF-8, with every "\" read as "/", since callers
// use both separators alike. False only when memory runs out.
bool ToSystemPath(const wchar_t* path, Utf8Text& out) noexcept;

} // namespace zyl::platform::posix
