/*
 * Opens a directory to Everyone, makes a junction, and lists whom a directory's access list lets
 * in besides a fixed set of principals, through the Win32 security and reparse calls. The first
 * two answer an empty text on success and a reason otherwise; the third answers an empty text when
 * it finds nobody else, and its failures come back as text too. OpenToEveryone confirms its result
 * by calling OthersWhoMayReach.
 */
#include "tempstore/AccessRules.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace zyltest {
namespace fs = std::filesystem;
namespace {

struct HandleCloser {
    void operator()(void* handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Frees what ConvertSidToStringSidW and GetSecurityInfo allocate; both hand out memory that the
// caller must release with LocalFree.
struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreer>;

// A directory opens only with FILE_FLAG_BACKUP_SEMANTICS. FILE_FLAG_OPEN_REPARSE_POINT opens a
// link itself, not its target.
Handle Open(const fs::path& path, DWORD access) {
    HANDLE handle = CreateFileW(
        path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null. Turned into null, it
    // makes the callers' "!held" test work and keeps CloseHandle from running on it.
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::string Failure(const char* what) {
    return std::string(what) + ": " +
           std::system_category().message(static_cast<int>(GetLastError()));
}

// Gives an empty vector on failure. On success the vector keeps its maximum size, as a SID carries
// its own length.
std::vector<unsigned char> WellKnown(WELL_KNOWN_SID_TYPE type) {
    std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = SECURITY_MAX_SID_SIZE;
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size))
        sid.clear();
    return sid;
}

std::vector<unsigned char> TokenUserSid() {
    HANDLE token = nullptr;
    std::vector<unsigned char> sid;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return sid;
    Handle held(token);
    // The call puts the SID in this same buffer, behind the TOKEN_USER that points to it, so the
    // SID's bytes are copied out before the buffer goes.
    std::vector<unsigned char> user(sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE);
    DWORD size = 0;
    if (GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()),
                            &size)) {
        PSID userSid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
        sid.assign(static_cast<unsigned char*>(userSid),
                   static_cast<unsigned char*>(userSid) + GetLengthSid(userSid));
    }
    return sid;
}

std::string SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return "?";
    LocalMemory held(text);
    return fs::path(text).string();
}

} // namespace

std::string OpenToEveryone(const fs::path& directory) {
    std::vector<unsigned char> everyone = WellKnown(WinWorldSid);
    std::vector<unsigned char> user = TokenUserSid();
    if (everyone.empty() || user.empty())
        return Failure("no SIDs");
    // Room for the list's header and two entries, each with a SID of the greatest size.
    std::vector<unsigned char> units(sizeof(ACL) +
                                     2 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE));
    auto* list = reinterpret_cast<PACL>(units.data());
    // With these flags, files and subdirectories made in the directory later inherit both entries.
    const DWORD inherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    if (!InitializeAcl(list, static_cast<DWORD>(units.size()), ACL_REVISION) ||
        !AddAccessAllowedAceEx(list, ACL_REVISION, inherited, FILE_ALL_ACCESS, user.data()) ||
        !AddAccessAllowedAceEx(list, ACL_REVISION, inherited, FILE_ALL_ACCESS, everyone.data()))
        return Failure("no access list");
    Handle held = Open(directory, READ_CONTROL | WRITE_DAC);
    if (!held)
        return Failure("cannot open the directory");
    // The protected flag stops entries from being inherited from the parent, so the directory ends
    // up with just the two entries of this list.
    DWORD result = SetSecurityInfo(held.get(), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, list, nullptr);
    // SetSecurityInfo returns its error code, so the message is made from result and not from
    // GetLastError.
    if (result != ERROR_SUCCESS)
        return "SetSecurityInfo: " + std::system_category().message(static_cast<int>(result));
    // What the system keeps is what counts: read the rules back.
    return OthersWhoMayReach(directory).find(SidText(everyone.data())) == std::string::npos
               ? "the system did not keep an entry for Everyone"
               : "";
}

std::string MakeDirectoryLink(const fs::path& link, const fs::path& target) {
    std::error_code error;
    fs::create_directory(link, error);
    if (error)
        return error.message();
    Handle held = Open(link, GENERIC_WRITE);
    if (!held)
        return Failure("cannot open the link's directory");
    // A mount point's reparse data: the target in the system's form, then an empty name to
    // show, each ended by a zero.
    std::wstring substitute = L"\\??\\" + fs::absolute(target).make_preferred().wstring();
    const std::size_t substituteBytes = substitute.size() * sizeof(wchar_t);
    // For the target C:\t the substitute has 8 units, 16 bytes, so the buffer has 8 + 8 + 16 + 4 =
    // 36 bytes. The length field then holds 28 and the shown name's offset is 18, just past the
    // substitute's zero. The vector starts zeroed, which supplies both ending zeros and the
    // reserved field.
    std::vector<unsigned char> data(8 + 8 + substituteBytes + 2 * sizeof(wchar_t));
    auto put16 = [&](std::size_t at, std::size_t value) {
        WORD word = static_cast<WORD>(value);
        std::memcpy(data.data() + at, &word, sizeof word);
    };
    DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(data.data(), &tag, sizeof tag);
    put16(4, data.size() - 8);                    // the data after the first 8 bytes
    put16(8, 0);                                  // the substitute's offset
    put16(10, substituteBytes);                   // and length
    put16(12, substituteBytes + sizeof(wchar_t)); // the shown name's offset
    put16(14, 0);                                 // and length
    std::memcpy(data.data() + 16, substitute.data(), substituteBytes);
    DWORD returned = 0;
    bool made = DeviceIoControl(held.get(), FSCTL_SET_REPARSE_POINT, data.data(),
                                static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr);
    // Closed before the clean-up below, since an open handle can keep a removed directory's name
    // in place.
    held.reset();
    // These are the attributes of the link itself, so the flag shows whether the reparse point is
    // really there.
    DWORD attributes = GetFileAttributesW(link.c_str());
    if (made && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return "";
    std::string why = made ? "the system shows no reparse point where the junction was made"
                           : Failure("FSCTL_SET_REPARSE_POINT");
    fs::remove(link, error);
    return why;
}

std::string OthersWhoMayReach(const fs::path& directory) {
    Handle held = Open(directory, READ_CONTROL);
    if (!held)
        return Failure("cannot open");
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(held.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return Failure("cannot read the rules");
    // The list points into the descriptor, so the descriptor must live until the loop is done.
    LocalMemory kept(descriptor);
    // A null list means no restriction at all. A list without entries is the opposite: it allows
    // nobody, and the loop then leaves the answer empty.
    if (!list)
        return "everyone (no access list)";
    std::vector<std::vector<unsigned char>> trusted = {TokenUserSid(), WellKnown(WinLocalSystemSid),
                                                       WellKnown(WinBuiltinAdministratorsSid),
                                                       WellKnown(WinCreatorOwnerSid)};
    std::string others;
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(list, index, &entry))
            return Failure("cannot read an entry");
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        // Only plain allow entries that grant something count. Deny entries are passed over and
        // not set against the allow entries.
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || allowed->Mask == 0)
            continue;
        // The SID lies inside the entry itself; SidStart is its first part, not a pointer to it.
        PSID sid = &allowed->SidStart;
        bool known = false;
        // A principal whose lookup failed is an empty vector and is not compared, so an entry for
        // it is listed among the others.
        for (auto& principal : trusted)
            known = known || (!principal.empty() && EqualSid(principal.data(), sid));
        if (!known) {
            char mask[16];
            std::snprintf(mask, sizeof mask, "%#lx", static_cast<unsigned long>(allowed->Mask));
            // After OpenToEveryone the user's entry matches a known principal and Everyone's does
            // not, so the text is "S-1-1-0 0x1f01ff", the mask being FILE_ALL_ACCESS. Further
            // entries follow after a comma.
            others += (others.empty() ? "" : ", ") + SidText(sid) + " " + mask;
        }
    }
    return others;
}

} // namespace zyltest
