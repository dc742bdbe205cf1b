// The registry of temporary files and its release.
#include <cstdlib>

#include "InstalledHandler.h"
#include "NewOwnedString.h"
#include "ZYLFileHandler.h"
#include "zyl/platform/TreeDelete.h"

namespace ZYL::Devices {
namespace {

// The registry's form of a path, new on the host heap; null when the path has no normal
// form or memory runs out.
KString* NormalizedKey(const KString& path) {
    wchar_t* normal = ZYL::OS::NormalizePath(path);
    if (!normal)
        return nullptr;
    KString* key = NewOwnedString(normal);
    std::free(normal);
    return key;
}

} // namespace

void ZYLFileHandler::RegisterTempFile(const KString& path) {
    KString* key = NormalizedKey(path);
    if (!key)
        return;
    // A key registered already is not added twice; one that the list could not take is not
    // the list's to release.
    if (mTempFiles.Contains(*key) || !mTempFiles.Add(key))
        delete key;
}

void ZYLFileHandler::UnregisterTempFile(const KString& path) {
    KString* key = NormalizedKey(path);
    if (!key)
        return;
    for (int i = 0; i < mTempFiles.mCount; ++i) {
        if (*mTempFiles.mData[i] == *key) {
            delete mTempFiles.mData[i];
            mTempFiles.RemoveAt(i);
            break;
        }
    }
    delete key;
}

void ZYLFileHandler::Clear() {
    int count = mTempFiles.mCount;
    for (int i = 0; i < count; ++i) {
        // Dropped whether or not it could be deleted: it is not tried again.
        InstalledHandler(*this).DelFile(*mTempFiles.mData[i]);
        delete mTempFiles.mData[i];
    }
    mTempFiles.Clear();
    if (mActivatedTempDir) {
        // A directory that this handler made and took up in the sweep root is its own: no
        // read-only attribute in it guards a host's file, and DeleteDirectory keeps what
        // has one.
        if (mActivatedDirectory)
            zyl::platform::ClearReadOnlyInTree(mActivatedTempDir->ToChars());
        // Whatever cannot be removed now is left to a later sweep.
        InstalledHandler(*this).DeleteDirectory(*mActivatedTempDir);
    }
    ForgetActivatedDirectory();
}

} // namespace ZYL::Devices
