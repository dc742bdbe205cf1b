#pragma once

#include <cstdint>

#include "zyl/platform/WideText.h"

namespace zyl::platform {

// The attribute word of an entry, as Windows reports it. On POSIX a directory carries
// kAttributeDirectory (a link to one too, as a Windows directory link does), a symbolic
// link kAttributeReparsePoint, and any other file kAttributeNormal.
constexpr std::uint32_t kAttributeDirectory = 0x10;
constexpr std::uint32_t kAttributeNormal = 0x80;
constexpr std::uint32_t kAttributeReparsePoint = 0x400;
// The answer for an entry that does not exist or cannot be read.
constexpr std::uint32_t kNoAttributes = 0xFFFFFFFF;

std::uint32_t GetAttributes(const wchar_t* path) noexcept;

// The length in bytes of the file at the path (a link's target); false when there is none.
bool FileSize(const wchar_t* path, std::uint64_t& size) noexcept;

// The full path of the running process's executable file (the program that loaded the
// module, not the module). Windows cuts it to 259 units, as GetModuleFileNameW does into a
// buffer of 260; POSIX does not cut it. False when it cannot be had.
bool ExecutablePath(WideText& out) noexcept;

// The process's current directory as the platform writes it (on Windows with a final
// separator only at a drive root). False, with out unchanged, when it cannot be had or,
// on Windows, does not fit into 260 units.
bool CurrentDirectory(WideText& out) noexcept;

// Whether the module's final "/" after a directory goes on even where the directory ends
// with a separator already. Win32: yes, so a drive root's current directory comes back as
// "C://", as hosts there know it. POSIX: no; a path built there never holds two in a row.
bool AppendsSeparatorAfterSeparator() noexcept;

// What goes between a directory and the name of an entry in it, where a listing or a walk
// builds the entry's path: "/", which the system reads whatever the directory ends with,
// except after a Win32 path in the "\\?\" form, which the system reads literally and where
// "/" is no separator: "\" there, or nothing when the directory ends with "\" already.
const wchar_t* NameSeparatorAfter(const wchar_t* directory) noexcept;

// The user's temporary directory, ending with a separator. Windows: the system's answer,
// false when it does not fit into 260 units. POSIX: $TMPDIR when it names a directory that
// group and others cannot write to; otherwise (/tmp, or a shared $TMPDIR) <root>zyl-<uid>/,
// made private when missing and used only when it is a real directory of this user's that
// group and others cannot write to, so that no other user can plant or sweep it; when it is
// refused, a private root that no other user can make stands in (OpenFallbackRoot,
// TempStorage.h). False, with out unchanged, when there is none.
bool TempRoot(WideText& out) noexcept;

// What making one directory came to.
enum class MakeDirectoryResult {
    Made,
    AlreadyExists, // an entry of that name stands there, of whatever kind
    ParentMissing, // the parent does not exist or is not a directory
    Failed,        // any other reason
};

// Makes one directory whose parent exists, with the default permissions.
MakeDirectoryResult MakeOneDirectory(const wchar_t* path) noexcept;

// The beginning of the path up to and including its last "/" or "\", led by the drive part
// (the first two units when the second is ":"): the parent of a path that ends in a name.
// False when a part does not fit (Windows: 128 units for the drive, 260 for the directory).
bool SplitDriveAndDirectory(const wchar_t* path, WideText& driveAndDirectory) noexcept;

// Deletes one file. A link is deleted as a link; its target stays. False when the entry
// is a directory or cannot be deleted.
bool DeleteOneFile(const wchar_t* path) noexcept;

// Copies the file's content and permission bits to the target, replacing a target that
// exists. The content goes into a new file beside the target (".zylcopy-" and a unique
// part), which takes the target's name only when it is whole, with the old target's owner,
// group and extended attributes (Windows: attributes and security); a failure leaves the
// target as it was and removes the new file. A target that is a link is not replaced: the
// file it names is, in that file's directory as the resolution opened it. POSIX: false, with
// nothing written, for a link that names nothing and for one that the kernel's
// protected-links rule refuses (a link in a sticky directory that others may write, owned
// neither by this process's user nor by the directory's owner), whatever the machine's
// setting, at any step of the link's way. Where a new file cannot stand in for the target (a second
// hard link, an owner or attribute that cannot be given, a directory that takes no new file), the
// copy writes the target's own file, which a failure leaves cut. False at once when the source or
// the target is not a regular file (a FIFO or device never makes it wait), when the source cannot
// be read or is the target itself, and when the target cannot be written.
bool CopyOneFile(const wchar_t* source, const wchar_t* target) noexcept;

// How starting an enumeration came out.
enum class EnumerationStart {
    Started,
    Failed,          // nothing matches, or the directory cannot be read
    DirectoryIsLink, // only from StartWithoutFollowing: the directory is a link to one
};

// The entries that match a pattern: a directory, a separator, and a last component in which
// "*" stands for any run of units and "?" for one ("dir/*" for every entry); a last
// component without them names one entry, a link itself and not its target. A directory's
// "dir/*" listing yields "." and ".." first (on Windows but at a drive root, which has
// neither). Entries come one at a time with their name and attribute word; the enumeration
// holds the platform's handle until End or destruction and allocates nothing per entry.
class DirectoryEnumeration {
public:
    DirectoryEnumeration() noexcept = default;
    DirectoryEnumeration(const DirectoryEnumeration&) = delete;
    DirectoryEnumeration& operator=(const DirectoryEnumeration&) = delete;
    ~DirectoryEnumeration() { End(); }

    // Starts, ending an enumeration under way first. True with the first entry current;
    // false when there is no entry or the directory cannot be read.
    bool Start(const wchar_t* pattern) noexcept;
    // As Start, but a listing (a last component with wildcards) never enters a directory
    // that is itself a link: that gives DirectoryIsLink and enumerates nothing. A walk that
    // must stay inside its tree starts so.
    EnumerationStart StartWithoutFollowing(const wchar_t* pattern) noexcept;
    // Moves to the next entry; false, with the enumeration ended, when there is none.
    bool Next() noexcept;
    // Releases the platform's handle. Safe to call more than once.
    void End() noexcept;

    // The current entry's name, without its directory; valid until Next or End. Empty when
    // there is no current entry.
    const wchar_t* Name() const noexcept;
    // The current entry's attribute word; kNoAttributes when there is no current entry.
    std::uint32_t Attributes() const noexcept;

private:
    struct State; // the backend's, in memory of the C runtime's

    EnumerationStart Begin(const wchar_t* pattern, bool followLinks) noexcept;

    State* mState = nullptr;
};

} // namespace zyl::platform
