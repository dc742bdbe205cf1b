#pragma once

#include "zyl/platform/WideText.h"

namespace zyl::platform {

// Brings a path's letters to the one case in which the file system tells names apart, so
// that two spellings of one file give one text. Windows file systems ignore case: every
// letter becomes upper case, as they compare names (the invariant mapping, the same for
// every user's locale). POSIX file systems tell case apart: the text stays. False, with
// the text unchanged, when memory runs out or the mapping fails.
bool FoldPathCase(WideText& text) noexcept;

} // namespace zyl::platform
