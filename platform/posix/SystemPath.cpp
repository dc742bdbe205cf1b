#include "SystemPath.h"

#include <cerrno>

#include "zyl/platform/FailureCode.h"

namespace zyl::platform::posix {

bool ToSystemPath(const wchar_t* path, Utf8Text& out) noexcept {
    errno = 0;
    if (ToSystemBytes(path, out, HostBackslash::Separator))
        return true;
    // The one failure besides memory (ENOMEM from the allocation): a text that names
    // nothing the system can hold, which the host learns as errno.
    if (errno != ENOMEM)
        Refuse(Refusal::UnwritableName);
    return false;
}

} // namespace zyl::platform::posix
