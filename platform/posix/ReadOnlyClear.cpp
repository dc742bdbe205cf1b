// No attribute on POSIX keeps an entry's owner from deleting it: a file without write
// permission goes from a directory that its owner may write to. Nothing to clear.
#include "zyl/platform/TreeDelete.h"

namespace zyl::platform {

void ClearReadOnlyInTree(const wchar_t*) noexcept {}

} // namespace zyl::platform
