// The way from a temp root to its sweep root, written once for both backends: which roots
// lie between them is the same rule everywhere; only how each is opened and checked is the
// backend's.
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {

bool OpenSweepRoot(const wchar_t* tempRoot, bool make, StorageDirectory& sweepRoot,
                   SweepRootOpening& how) noexcept {
    how.refusedSweepRoot = false;
    how.problem = RootProblem::None;
    StorageDirectory root;
    if (!root.OpenTempRoot(tempRoot))
        return false;
    StorageDirectory own;
    const StorageDirectory* parent = &root;
    if (root.IsOpenToOthers()) {
        if (!PrivateRootName(how.privateRoot))
            return false;
        how.problem = own.OpenRoot(root, how.privateRoot.Text(), make);
        if (how.problem != RootProblem::None)
            return false;
        parent = &own;
    }
    how.problem = sweepRoot.OpenRoot(*parent, L"zyl", make);
    how.refusedSweepRoot = how.problem != RootProblem::None;
    return !how.refusedSweepRoot;
}

} // namespace zyl::platform
