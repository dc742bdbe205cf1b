// The activated temporary directory, its marker, temporary file names and the sweep.
#include <cstdlib>

#include "InstalledHandler.h"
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

// The temp root from the installed handler; null when there is none or it is empty, as a
// path built on nothing would land in the current directory.
KString* TempRoot(IFileHandler& installed) {
    KString* root = installed.TempDirectory();
    if (root && (root->IsEmpty() || root->Failed())) {
        delete root;
        return nullptr;
    }
    return root;
}

// A path for a new activated directory under the temp root that names no entry yet, still
// without its final "/"; empty and failed, or empty, when none is found. taken counts the
// draws from the current seed's sequence that earlier activations made; they are passed
// over, and the draws made now are added.
KString NewActivatedPath(const KString& root, int& taken) {
    int processId = zyl::platform::CurrentProcessId();
    KString parent = root + zyl::platform::SweepRootFromTempRoot();
    // A name that this handler left in this same second names no entry any more, yet a
    // sweep elsewhere may still hold it, checked and about to be deleted by name: a new
    // directory under it would go with the old one.
    for (int skipped = 0; skipped < taken; ++skipped)
        std::rand();
    for (int draw = 0; draw < kNameDraws; ++draw) {
        ++taken;
        KString path = parent + std::rand() + processId;
        if (path.Failed())
            return path;
        if (zyl::platform::GetAttributes(path) == zyl::platform::kNoAttributes)
            return path;
    }
    return KString();
}

} // namespace

KString* ZYLFileHandler::GetActivatedTempDir() {
    // Re-validated at every call (IsDirectory answers false for null): a directory deleted
    // or moved from outside is replaced by a new activation.
    if (!IsDirectory(mActivatedTempDir) || !mActivatedTempDir) {
        delete mActivatedTempDir;
        mActivatedTempDir = nullptr;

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
        KString path = NewActivatedPath(*root, mSeedDraws);
        delete root;
        if (path.IsEmpty())
            return nullptr;
        // Its result is not examined: a directory that cannot be made is stored all the
        // same, and the next call's re-validation starts a new activation.
        InstalledHandler(*this).MakeDirectory(&path);
        zyl::platform::RestrictToOwner(path);

        KString stored = path + L"/";
        KString marker = stored + kMarkerName;
        if (marker.Failed())
            return nullptr;
        mActivatedTempDir = NewCopy(stored);
        if (!mActivatedTempDir)
            return nullptr;
        if (mMarker)
            std::fclose(mMarker);
        // Held open, never read or written: the file exists while this handler lives.
        mMarker = ZYL::OS::wfopen(marker, L"wD");
    }
    return NewCopy(*mActivatedTempDir);
}

bool ZYLFileHandler::TempFileName(KString& name) {
    if (!IsDirectory(mActivatedTempDir)) {
        delete mActivatedTempDir;
        mActivatedTempDir = nullptr;
    }
    KString* directory = GetActivatedTempDir();
    if (!directory)
        return false;
    // A path too long for the platform is refused before the platform sees it.
    zyl::platform::WideText made;
    bool ok = directory->GetLen() <= zyl::platform::TempFileDirectoryLimit() &&
              zyl::platform::CreateTempFile(*directory, L"zyl", made);
    delete directory;
    // True only for a file that is there to be used.
    std::uint32_t attributes =
        ok ? zyl::platform::GetAttributes(made.Text()) : zyl::platform::kNoAttributes;
    if (attributes == zyl::platform::kNoAttributes ||
        (attributes & zyl::platform::kAttributeDirectory))
        return false;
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
    KString sweepRoot = *root + L"zyl";
    delete root;
    if (sweepRoot.Failed())
        return;
    ListOfStrings names;
    FindFiles(sweepRoot, names, true);
    const KString marker(kMarkerName);
    for (int i = 0; i < names.mCount; ++i) {
        const KString& name = names.mData[i];
        if (name == L"." || name == L"..")
            continue;
        KString directory = sweepRoot + L"/" + name;
        if (directory.Failed())
            continue;
        ListOfStrings files;
        FindFiles(directory, files, false);
        // Held from the check to the end of the delete: a live owner cannot slip in between.
        zyl::platform::SweepClaim claim;
        if (claim.Take(directory, kMarkerName, files.Contains(marker)))
            DeleteDirectory(directory); // what it cannot remove waits for a later sweep
    }
}

} // namespace ZYL::Devices
