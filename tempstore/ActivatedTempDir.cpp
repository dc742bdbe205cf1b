// The activated temporary directory, its marker, temporary file names and the sweep.
#include <cstdlib>
#include <new>

#include "ExactClass.h"
#include "HandlerSweep.h"
#include "InstalledHandler.h"
#include "StorageRoots.h"
#include "ZYLFileHandler.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/TempStorage.h"

namespace ZYL::Devices {
namespace {

// The marker file that tells a live activated directory from an abandoned one.
const wchar_t kMarkerName[] = L"wip";

// How many directory names one activation draws before it gives up. A name is drawn again
// when it already names an entry: two handlers activating in one second draw the same
// numbers, and two pairs of numbers can run together into one name (45 and 6, 4 and 56).
constexpr int kNameDraws = 64;

// A new copy on the host heap; null when it cannot be allocated.
KString* NewCopy(const KString& text) {
    auto* copy = new KString(text);
    if (copy && copy->Failed()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// The temp root from the installed handler, ending with a separator; null when there is
// none or it is empty, as a path built on nothing would land in the current directory. A
// root given without its final separator ("/x/root") is taken as the directory it names,
// so that the sweep root and the activated directories lie inside it and not beside it.
KString* TempRoot(IFileHandler& installed) {
    KString* root = installed.TempDirectory();
    if (root && !root->IsEmpty() && !root->Failed()) {
        wchar_t last = (*root)[root->GetLen() - 1];
        if (last != L'/' && last != L'\\')
            *root += L"/";
    }
    if (root && (root->IsEmpty() || root->Failed())) {
        delete root;
        return nullptr;
    }
    return root;
}

// A name for a new activated directory that names no entry of the sweep root yet; empty
// and failed, or empty, when none is found. taken counts the draws from the current seed's
// sequence that earlier activations made; they are passed over, and the draws made now are
// added.
KString NewActivatedName(const zyl::platform::StorageDirectory& sweepRoot, int& taken) {
    int processId = zyl::platform::CurrentProcessId();
    // A name that this handler left in this same second names no entry any more, yet a
    // sweep elsewhere may still hold it, checked and about to be deleted: a new directory
    // under it would go with the old one.
    for (int skipped = 0; skipped < taken; ++skipped)
        std::rand();
    for (int draw = 0; draw < kNameDraws; ++draw) {
        ++taken;
        KString name = KString() + std::rand() + processId;
        if (name.Failed() || !sweepRoot.HoldsEntry(name.ToChars()))
            return name;
    }
    return KString();
}

// Whether the activated directory still stands under its path. A derived handler's
// IsDirectory, which answers false for null, is asked, as the derived class may answer it in
// its own way; for the exact base class one lookup of the path is compared with the
// directory that the handler holds open, which tells a directory deleted or moved from
// outside, and one put in its place, alike.
bool StillActivated(ZYLFileHandler& handler, KString* path,
                    const zyl::platform::StorageDirectory* held) {
    if (path && held && IsExactlyZYLFileHandler(handler))
        return held->IsNamedBy(path->ToChars());
    return handler.IsDirectory(path);
}

} // namespace

void ZYLFileHandler::ForgetActivatedDirectory() {
    delete mActivatedTempDir;
    mActivatedTempDir = nullptr;
    delete mActivatedDirectory;
    mActivatedDirectory = nullptr;
}

KString* ZYLFileHandler::GetActivatedTempDir() {
    // Re-validated at every call: a directory deleted or moved from outside is replaced by a
    // new activation.
    if (!StillActivated(*this, mActivatedTempDir, mActivatedDirectory) || !mActivatedTempDir) {
        ForgetActivatedDirectory();

        // Seeded before the installed handler is asked for the temp root: a TempDirectory
        // that draws numbers of its own draws from this activation's sequence.
        unsigned seed = static_cast<unsigned>(zyl::platform::CalendarTimeSeconds());
        std::srand(seed);
        if (seed != mActivationSeed) {
            mActivationSeed = seed;
            mSeedDraws = 0;
        }
        KString* root = TempRoot(InstalledHandler(*this));
        if (!root)
            return nullptr;
        // The activated directory goes only into a sweep root that was checked, and is made
        // and opened in the root as it was opened.
        KString base;
        zyl::platform::StorageDirectory sweepRoot;
        bool opened = OpenSweepRoot(*root, &InstalledHandler(*this), base, sweepRoot);
        delete root;
        if (!opened)
            return nullptr;
        KString name = NewActivatedName(sweepRoot, mSeedDraws);
        KString path = base + zyl::platform::SweepRootFromTempRoot() + name;
        KString stored = path + L"/";
        KString marker = stored + kMarkerName;
        if (name.IsEmpty() || marker.Failed())
            return nullptr;
        // Taken before anything is made, so that a failure leaves nothing behind.
        auto* held = new (std::nothrow) zyl::platform::StorageDirectory;
        mActivatedTempDir = held ? NewCopy(stored) : nullptr;
        if (!mActivatedTempDir) {
            delete held;
            return nullptr;
        }
        // Its result is not examined: a directory that cannot be made is stored all the
        // same, and the next call's re-validation starts a new activation.
        InstalledHandler(*this).MakeDirectory(&path);
        // Only the directory made in the checked sweep root is taken up: when the name led
        // elsewhere, nothing of this handler goes there.
        if (held->OpenActivated(sweepRoot, name.ToChars()))
            mActivatedDirectory = held;
        else
            delete held;
        if (mMarker)
            std::fclose(mMarker);
        mMarker = nullptr;
        // Held open, never read or written: the file exists while this handler lives.
        if (mActivatedDirectory)
            mMarker = ZYL::OS::wfopen(marker, L"wD");
    }
    return NewCopy(*mActivatedTempDir);
}

bool ZYLFileHandler::TempFileName(KString& name) {
    // The base class's GetActivatedTempDir re-validates the directory itself; a derived one
    // may not, so the directory is checked here first.
    bool exact = IsExactlyZYLFileHandler(*this);
    if (!exact && !IsDirectory(mActivatedTempDir))
        ForgetActivatedDirectory();
    // Asked virtually: a derived handler may give a directory of its own.
    KString* directory = GetActivatedTempDir();
    if (!directory)
        return false;
    // This handler's own activated directory is used as the handler opened it, not through
    // its path, which could name another directory by now; any other directory is used by
    // the path given. A path too long for the platform is refused before the platform
    // sees it.
    zyl::platform::WideText made;
    bool held = mActivatedDirectory && mActivatedTempDir && *directory == *mActivatedTempDir;
    bool ok = directory->GetLen() <= zyl::platform::TempFileDirectoryLimit() &&
              (held ? mActivatedDirectory->CreateTempFile(*directory, L"zyl", made)
                    : zyl::platform::CreateTempFile(*directory, L"zyl", made));
    delete directory;
    if (!ok)
        return false;
    // True only for a file that is there to be used. One made in the held directory, whose
    // path the base class's GetActivatedTempDir has just found naming it, is; any other is
    // looked at by the path given back.
    if (!exact || !held) {
        std::uint32_t attributes = zyl::platform::GetAttributes(made.Text());
        if (attributes == zyl::platform::kNoAttributes ||
            (attributes & zyl::platform::kAttributeDirectory))
            return false;
    }
    // Swapped in, not assigned: an assignment that fails would empty the caller's name.
    KString result(made.Text());
    if (result.Failed())
        return false;
    name.Swap(result);
    return true;
}

void ZYLFileHandler::ClearTempDirectory() {
    KString* root = TempRoot(InstalledHandler(*this));
    if (!root)
        return;
    // Listed and claimed through the sweep root as it was opened and checked: a sweep root
    // that another user could write to, or a link, is refused, and nothing the sweep does
    // leaves it. A missing one is left missing.
    KString base;
    zyl::platform::StorageDirectory opened;
    bool usable = OpenSweepRoot(*root, nullptr, base, opened);
    delete root;
    if (!usable)
        return;
    if (!IsExactlyZYLFileHandler(*this)) {
        // A derived class's FindFiles and DeleteDirectory see the sweep, within the root.
        KString sweepRoot = base + L"zyl";
        if (!sweepRoot.Failed())
            SweepThroughHandler(*this, opened, sweepRoot, kMarkerName);
        return;
    }
    zyl::platform::StorageListing listing;
    if (!listing.Start(opened))
        return;
    while (listing.Next()) {
        // Held from the check to the end of the delete: a live owner cannot slip in between.
        // The delete goes relative to the open sweep root, never by a path: a name that a
        // path would read otherwise ("..\x") names the entry that was listed.
        zyl::platform::SweepClaim claim;
        if (claim.Take(opened, listing.Name(), kMarkerName))
            claim.Delete(opened, listing.Name()); // what stays waits for a later sweep
    }
}

} // namespace ZYL::Devices
