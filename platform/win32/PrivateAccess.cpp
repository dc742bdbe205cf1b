// Who may own and change a root of temporary storage, read from its security descriptor,
// and the rules that a root made here gets.
#include "PrivateAccess.h"

#include <aclapi.h>

#include "Handles.h"

namespace zyl::platform::win32 {
namespace {

// What lets someone make, remove or rename names in a directory, remove the directory, or
// take it over: with any of these another user could put their own entries where ours go.
constexpr ACCESS_MASK kChangingRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                        DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                        GENERIC_ALL;

// The memory of a security descriptor that the system allocated for us.
class LocalMemory {
public:
    LocalMemory() noexcept = default;
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    ~LocalMemory() {
        if (mMemory)
            LocalFree(mMemory);
    }
    PSECURITY_DESCRIPTOR* Receive() noexcept { return &mMemory; }

private:
    PSECURITY_DESCRIPTOR mMemory = nullptr;
};

// One SID, held in place.
class HeldSid {
public:
    PSID Get() noexcept { return mUnits; }
    bool Is(PSID other) noexcept { return IsValidSid(other) && EqualSid(mUnits, other); }
    bool MakeWellKnown(WELL_KNOWN_SID_TYPE type) noexcept {
        DWORD size = sizeof mUnits;
        return CreateWellKnownSid(type, nullptr, mUnits, &size) != FALSE;
    }
    bool CopyFrom(PSID sid) noexcept { return CopySid(sizeof mUnits, mUnits, sid) != FALSE; }

private:
    alignas(DWORD) unsigned char mUnits[SECURITY_MAX_SID_SIZE] = {};
};

// The principals that may own and change a root: the user whose token this thread acts
// with, and the local system and the Administrators group, who may take over any file of the
// machine anyway, so that trusting them gives no one anything. A directory that an elevated
// process of the user made is owned by Administrators, and stays usable unelevated.
class TrustedPrincipals {
public:
    bool Load() noexcept {
        HANDLE token = nullptr;
        if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
            !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return false;
        ScopedKernelHandle held(token);
        alignas(TOKEN_USER) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
        DWORD size = 0;
        return GetTokenInformation(held.Get(), TokenUser, user, sizeof user, &size) &&
               mUser.CopyFrom(reinterpret_cast<TOKEN_USER*>(user)->User.Sid) &&
               mSystem.MakeWellKnown(WinLocalSystemSid) &&
               mAdministrators.MakeWellKnown(WinBuiltinAdministratorsSid) &&
               mCreatorOwner.MakeWellKnown(WinCreatorOwnerSid) &&
               mOwnerRights.MakeWellKnown(WinCreatorOwnerRightsSid);
    }
    PSID User() noexcept { return mUser.Get(); }
    PSID System() noexcept { return mSystem.Get(); }
    PSID Administrators() noexcept { return mAdministrators.Get(); }
    bool MayOwn(PSID sid) noexcept {
        return mUser.Is(sid) || mSystem.Is(sid) || mAdministrators.Is(sid);
    }
    // The owner's own placeholders count as the owner: "creator owner" stands for whoever
    // makes an entry inside (in a root that only the trusted may write to, one of them), and
    // "owner rights" for the owner, who was checked.
    bool MayChange(PSID sid) noexcept {
        return MayOwn(sid) || mCreatorOwner.Is(sid) || mOwnerRights.Is(sid);
    }

private:
    HeldSid mUser;
    HeldSid mSystem;
    HeldSid mAdministrators;
    HeldSid mCreatorOwner;
    HeldSid mOwnerRights;
};

// True when an entry of the list lets someone untrusted change the directory or what is
// made in it. Entries passed on to children count too, as they decide who may change the
// activated directories made inside. Denials only take rights away and are passed over; an
// allowing entry of a kind that names its principal elsewhere is counted as untrusted.
bool LetsOthersChange(PACL list, TrustedPrincipals& trusted) {
    // No list at all gives everyone every right.
    if (!list)
        return true;
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(list, index, &entry))
            return true;
        auto* header = static_cast<ACE_HEADER*>(entry);
        bool allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE ||
                      header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE ||
                      header->AceType == ACCESS_ALLOWED_OBJECT_ACE_TYPE ||
                      header->AceType == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE ||
                      header->AceType == ACCESS_ALLOWED_COMPOUND_ACE_TYPE;
        if (!allows)
            continue;
        // Every allowing kind has its mask right after the header.
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if (!(allowed->Mask & kChangingRights))
            continue;
        bool plain = header->AceType == ACCESS_ALLOWED_ACE_TYPE ||
                     header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
        if (!plain || !trusted.MayChange(reinterpret_cast<PSID>(&allowed->SidStart)))
            return true;
    }
    return false;
}

// The rules of a private directory: full control for this user, the local system and the
// Administrators group, passed on to everything made in it, and protected, so that nothing
// that its parent passes on joins them.
class PrivateRules {
public:
    bool Build() noexcept {
        if (!mTrusted.Load())
            return false;
        auto* list = List();
        const DWORD inherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
        return InitializeAcl(list, sizeof mListUnits, ACL_REVISION) &&
               AddAccessAllowedAceEx(list, ACL_REVISION, inherited, FILE_ALL_ACCESS,
                                     mTrusted.User()) &&
               AddAccessAllowedAceEx(list, ACL_REVISION, inherited, FILE_ALL_ACCESS,
                                     mTrusted.System()) &&
               AddAccessAllowedAceEx(list, ACL_REVISION, inherited, FILE_ALL_ACCESS,
                                     mTrusted.Administrators()) &&
               InitializeSecurityDescriptor(&mDescriptor, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorDacl(&mDescriptor, TRUE, list, FALSE) &&
               SetSecurityDescriptorControl(&mDescriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    PACL List() noexcept { return reinterpret_cast<PACL>(mListUnits); }
    SECURITY_DESCRIPTOR* Descriptor() noexcept { return &mDescriptor; }

private:
    TrustedPrincipals mTrusted;
    // Room for three entries, each with the longest SID there is.
    alignas(ACL) unsigned char mListUnits[sizeof(ACL) + 3 * (sizeof(ACCESS_ALLOWED_ACE) +
                                                             SECURITY_MAX_SID_SIZE)] = {};
    SECURITY_DESCRIPTOR mDescriptor = {};
};

} // namespace

RootProblem WhyNotPrivateRoot(HANDLE entry) noexcept {
    FILE_ATTRIBUTE_TAG_INFO kind = {};
    if (!GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &kind, sizeof kind))
        return RootProblem::Unreadable;
    if (kind.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return RootProblem::Link;
    if (!(kind.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return RootProblem::NotDirectory;
    TrustedPrincipals trusted;
    PSID owner = nullptr;
    PACL list = nullptr;
    LocalMemory descriptor;
    if (!trusted.Load() ||
        GetSecurityInfo(entry, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &list, nullptr, descriptor.Receive()) != ERROR_SUCCESS ||
        !owner)
        return RootProblem::Unreadable;
    if (!trusted.MayOwn(owner))
        return RootProblem::OtherOwner;
    return LetsOthersChange(list, trusted) ? RootProblem::OpenToOthers : RootProblem::None;
}

bool MakePrivateDirectory(const wchar_t* path) noexcept {
    PrivateRules rules;
    if (!rules.Build())
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, rules.Descriptor(), FALSE};
    return CreateDirectoryW(path, &attributes) != FALSE;
}

bool KeepPrivate(HANDLE directory) noexcept {
    PrivateRules rules;
    return rules.Build() &&
           SetSecurityInfo(directory, SE_FILE_OBJECT,
                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                           nullptr, rules.List(), nullptr) == ERROR_SUCCESS;
}

} // namespace zyl::platform::win32
