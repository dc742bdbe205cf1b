// The activated temporary directory, its marker, temporary file names and the sweep.
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "ExactClass.h"
#include "HandlerSweep.h"
#include "InstalledHandler.h"
#include "NewOwnedString.h"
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

// Seeds the generator with the time in seconds for a new activation. seed and draws are the
// handler's record of the last activation's seed and of the names drawn from its sequence:
// a new second starts the count anew, the same second goes on past the draws made.
void SeedNameDraws(unsigned& seed, int& draws) {
    unsigned now = static_cast<unsigned>(zyl::platform::CalendarTimeSeconds());
    std::srand(now);
    if (now != seed) {
        seed = now;
        draws = 0;
    }
}

// Opens, checked, the sweep root under the installed handler's temp root, making what is
// missing; base receives the directory that the sweep root lies in. False when there is no
// temp root or no sweep root to use.
bool OpenActivationRoot(IFileHandler& self, KString& base,
                        zyl::platform::StorageDirectory& sweepRoot) {
    KString* root = TempRoot(InstalledHandler(self));
    if (!root)
        return false;
    bool opened = OpenSweepRoot(*root, &InstalledHandler(self), base, sweepRoot);
    delete root;
    return opened;
}

// The paths of a new activated directory named name in the sweep root that lies in base:
// the directory as it is made, as it is stored and handed out (ending with "/"), and its
// marker. A failed allocation shows in marker, which is built from the others.
struct ActivationPaths {
    ActivationPaths(const KString& base, const KString& name)
        : path(base + zyl::platform::SweepRootFromTempRoot() + name), stored(path + L"/"),
          marker(stored + kMarkerName) {}

    KString path;
    KString stored;
    KString marker;
};

// Makes the directory through the installed handler and takes it up in holder when the
// directory made is the one in the checked sweep root; null, with holder released, when the
// name led elsewhere or nothing was made, so that nothing of this handler goes there. What
// MakeDirectory answers is not examined: opening the directory tells.
zyl::platform::StorageDirectory*
MakeActivatedDirectory(IFileHandler& self, const zyl::platform::StorageDirectory& sweepRoot,
                       const KString& name, KString& path,
                       std::unique_ptr<zyl::platform::StorageDirectory> holder) {
    InstalledHandler(self).MakeDirectory(&path);
    return holder->OpenActivated(sweepRoot, name.ToChars()) ? holder.release() : nullptr;
}

// Closes the marker of the earlier activation and, when there is a directory to mark, opens
// the new one at markerPath. Held open, never read or written: the file exists while this
// handler lives.
void ReplaceMarker(std::FILE*& marker, const KString* markerPath) {
    if (marker)
        std::fclose(marker);
    marker = nullptr;
    if (markerPath)
        marker = ZYL::OS::wfopen(*markerPath, L"wD");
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
        SeedNameDraws(mActivationSeed, mSeedDraws);
        // The activated directory goes only into a sweep root that was checked, and is made
        // and opened in the root as it was opened.
        KString base;
        zyl::platform::StorageDirectory sweepRoot;
        if (!OpenActivationRoot(*this, base, sweepRoot))
            return nullptr;
        KString name = NewActivatedName(sweepRoot, mSeedDraws);
        ActivationPaths paths(base, name);
        if (name.IsEmpty() || paths.marker.Failed())
            return nullptr;
        // Taken before anything is made, so that a failure leaves nothing behind.
        std::unique_ptr<zyl::platform::StorageDirectory> holder(
            new (std::nothrow) zyl::platform::StorageDirectory);
        mActivatedTempDir = holder ? NewOwnedString(paths.stored) : nullptr;
        if (!mActivatedTempDir)
            return nullptr;
        // Stored even when no directory could be made and taken up: the next call's
        // re-validation then starts a new activation.
        mActivatedDirectory =
            MakeActivatedDirectory(*this, sweepRoot, name, paths.path, std::move(holder));
        ReplaceMarker(mMarker, mActivatedDirectory ? &paths.marker : nullptr);
    }
    return NewOwnedString(*mActivatedTempDir);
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
