#pragma once

namespace zyl::platform {

// After an operation that fails, the host learns why in the platform's own way: errno on
// POSIX, the thread's last error (GetLastError) on Windows. The code is the one of the
// system call that failed, or one of these for a refusal of the module's own.
enum class Refusal {
    UnwritableName,  // a text that names nothing the system can hold (EILSEQ;
                     // ERROR_NO_UNICODE_TRANSLATION)
    RefusedLink,     // a link where the operation takes none (ELOOP; ERROR_CANT_RESOLVE_FILENAME)
    RefusedTempRoot, // a temp root that is a link, another user's or writable by others
                     // (EACCES; ERROR_ACCESS_DENIED)
    NotADirectory,   // a file where a directory is needed (ENOTDIR; ERROR_DIRECTORY)
    InvalidArgument, // a null or empty path, a path with no last component (EINVAL;
                     // ERROR_INVALID_PARAMETER)
    NotFound,        // a search that found nothing (ENOENT; ERROR_FILE_NOT_FOUND)
};

// The platform's code of the refusal.
int RefusalCode(Refusal refusal) noexcept;
// Sets the thread's failure code to the refusal's code.
void Refuse(Refusal refusal) noexcept;

// The thread's failure code now, and setting it.
int LastFailure() noexcept;
void SetLastFailure(int code) noexcept;

// Keeps the thread's failure code across a cleanup: whatever the closes, unlinks and frees
// in its scope do to it, it holds what it held at construction again when the keeper goes.
class KeptFailure {
public:
    KeptFailure() noexcept : mCode(LastFailure()) {}
    KeptFailure(const KeptFailure&) = delete;
    KeptFailure& operator=(const KeptFailure&) = delete;
    ~KeptFailure() { SetLastFailure(mCode); }

private:
    int mCode;
};

} // namespace zyl::platform
