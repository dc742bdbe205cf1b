/*
 * Maps refusals onto errno values, so that a refusal and a failed system call leave their code in
 * the same place, the calling thread's errno.
 */
#include "zyl/platform/FailureCode.h"

#include <cerrno>

namespace zyl::platform {

int RefusalCode(Refusal refusal) noexcept {
    switch (refusal) {
    case Refusal::UnwritableName:
        return EILSEQ;
    case Refusal::RefusedLink:
        return ELOOP;
    case Refusal::RefusedTempRoot:
        return EACCES;
    case Refusal::NotADirectory:
        return ENOTDIR;
    case Refusal::InvalidArgument:
        return EINVAL;
    case Refusal::NotFound:
        return ENOENT;
    }
    // A value that no case names still gets a nonzero code.
    return EINVAL;
}

void Refuse(Refusal refusal) noexcept {
    errno = RefusalCode(refusal);
}

int LastFailure() noexcept {
    return errno;
}

void SetLastFailure(int code) noexcept {
    errno = code;
}

} // namespace zyl::platform
