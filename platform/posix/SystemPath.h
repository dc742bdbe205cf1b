#pragma once

#include "zyl/platform/Text.h"

namespace zyl::platform::posix {

// The path as the POSIX calls take it: the system's bytes of the text (ToSystemBytes), with
// every "\" that the host wrote read as "/", since callers use both separators alike; a
// "\" byte of a name that came from the system (U+DC5C) stays that byte. False when the text
// cannot be written as the system's bytes (errno EILSEQ) or memory runs out (ENOMEM): the
// call then acts on nothing.
bool ToSystemPath(const wchar_t* path, Utf8Text& out) noexcept;

} // namespace zyl::platform::posix
