#pragma once

#include <cstddef>

namespace zyl::platform::posix {

// Resolves "." and ".." steps and runs of "/" in a path of the system's bytes, in place, by
// the text alone, as Windows resolves every path: "a/lnk/../x" becomes "a/x" whatever lnk
// is. ".." at the root stays at the root; a relative path keeps the ".." steps that it
// cannot take back ("../x"), and one that resolves to nothing becomes ".". A final "/" that
// the path had stays: "dir/" names the directory. The new length; the text is never longer.
std::size_t ResolveStepsByText(char* path) noexcept;

} // namespace zyl::platform::posix
