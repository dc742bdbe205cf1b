#include "zyl/platform/FailureCode.h"

#include <windows.h>

namespace zyl::platform {

int RefusalCode(Refusal refusal) noexcept {
    switch (refusal) {
    case Refusal::UnwritableName:
        return ERROR_NO_UNICODE_TRANSLATION;
    case Refusal::RefusedLink:
        return ERROR_CANT_RESOLVE_FILENAME;
    case Refusal::RefusedTempRoot:
        return ERROR_ACCESS_DENIED;
    case Refusal::NotADirectory:
        return ERROR_DIRECTORY;
    case Refusal::InvalidArgument:
        return ERROR_INVALID_PARAMETER;
    case Refusal::NotFound:
        return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_INVALID_PARAMETER;
}

void Refuse(Refusal refusal) noexcept {
    SetLastError(static_cast<DWORD>(RefusalCode(refusal)));
}

int LastFailure() noexcept {
    return static_cast<int>(GetLastError());
}

void SetLastFailure(int code) noexcept {
    SetLastError(static_cast<DWORD>(code));
}

} // namespace zyl::platform
