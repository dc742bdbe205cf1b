#include "HandlerSweep.h"

#include <algorithm>
#include <cwchar>
#include <new>

#include "DeleteThroughWalk.h"
#include "zyl/platform/TreeDelete.h"

namespace ZYL::Devices {
namespace {

namespace platform = zyl::platform;

// The directories that the opened sweep root lists, sorted, to look the handler's names up
// in. A name that finds no memory is not held: it is not claimed.
class ListedDirectories {
public:
    ListedDirectories() = default;
    ListedDirectories(const ListedDirectories&) = delete;
    ListedDirectories& operator=(const ListedDirectories&) = delete;
    ~ListedDirectories() { delete[] mSorted; }

    bool Read(const platform::StorageDirectory& root) {
        platform::StorageListing listing;
        if (!listing.Start(root))
            return false;
        while (listing.Next())
            mNames.Add(KString(listing.Name()));
        mSorted = new (std::nothrow) const wchar_t*[mNames.mCount > 0 ? mNames.mCount : 1];
        if (!mSorted)
            return false;
        for (int i = 0; i < mNames.mCount; ++i)
            mSorted[i] = mNames.mData[i].ToChars();
        std::sort(mSorted, mSorted + mNames.mCount, Before);
        return true;
    }

    bool Holds(const KString& name) const {
        return std::binary_search(mSorted, mSorted + mNames.mCount, name.ToChars(), Before);
    }

private:
    static bool Before(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b) < 0; }

    ListOfStrings mNames;
    const wchar_t** mSorted = nullptr;
};

} // namespace

void SweepThroughHandler(ZYLFileHandler& handler, const platform::StorageDirectory& sweepRoot,
                         const KString& sweepRootPath, const wchar_t* markerName) {
    ListedDirectories listed;
    if (!listed.Read(sweepRoot))
        return;
    ListOfStrings names;
    handler.FindFiles(sweepRootPath, names, true);
    const KString marker(markerName);
    for (int i = 0; i < names.mCount; ++i) {
        const KString& name = names.mData[i];
        // A name that the opened root does not list ("..", "a/../b", a name planted in
        // another directory that the path reaches) is not the sweep's to take.
        if (name == L"." || name == L".." || !listed.Holds(name))
            continue;
        KString path = sweepRootPath + L"/" + name;
        if (path.Failed())
            continue;
        ListOfStrings files;
        handler.FindFiles(path, files, false);
        // Held from the check to the end of the delete: a live owner cannot slip in between.
        platform::SweepClaim claim;
        if (!claim.Take(sweepRoot, name.ToChars(), markerName, files.Contains(marker)))
            continue;
        platform::DeleteWalk claimed;
        if (claimed.OpenClaimed(sweepRoot, claim, name.ToChars()) != platform::WalkStart::Opened)
            continue;
        // Its result is not examined: what stays waits for a later sweep.
        DeleteOpenedDirectory(handler, path, claimed);
    }
}

} // namespace ZYL::Devices
