// The way from a temp root to its sweep root, written once for both backends: which roots
// lie between them is the same rule everywhere; only how each is opened and checked is the
// backend's.
#include "JoinedText.h"
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {

bool OpenPrivateRoot(const StorageDirectory& shared, const wchar_t* sharedText, bool make,
                     StorageDirectory& own, PrivateRootChoice& choice) noexcept {
    choice.refusedProblem = RootProblem::None;
    choice.problem = RootProblem::None;
    WideText name;
    if (!PrivateRootName(name) || !JoinText(sharedText, name.Text(), L"/", choice.path))
        return false;
    choice.problem = own.OpenRoot(shared, name.Text(), make);
    // A missing root that was not to be made is no refusal: there is nothing in it yet.
    if (choice.problem == RootProblem::None || (choice.problem == RootProblem::Missing && !make))
        return choice.problem == RootProblem::None;
    // Refused: whoever took the name keeps it, and the user's storage goes elsewhere.
    choice.refusedProblem = choice.problem;
    if (!choice.refused.Assign(choice.path.Text(), choice.path.Length() - 1)) {
        choice.refusedProblem = RootProblem::None; // nothing to name: a plain failure
        choice.problem = RootProblem::None;
        return false;
    }
    choice.problem = OpenFallbackRoot(make, own, choice.path);
    if (choice.path.Length() == 0)
        choice.problem = choice.refusedProblem; // no root elsewhere: the refusal stands
    else if (make && choice.problem == RootProblem::Missing)
        choice.problem = RootProblem::NotMade; // a parent of it is missing
    return choice.problem == RootProblem::None;
}

bool OpenSweepRoot(const wchar_t* tempRoot, bool make, StorageDirectory& sweepRoot,
                   SweepRootOpening& how) noexcept {
    how.stoppedAt = RootStage::TempRoot;
    how.problem = RootProblem::None;
    StorageDirectory root;
    if (!root.OpenTempRoot(tempRoot)) {
        how.problem = WhyTempRootNotOpened(tempRoot);
        return false;
    }
    StorageDirectory own;
    const StorageDirectory* parent = &root;
    if (root.IsOpenToOthers()) {
        how.stoppedAt = RootStage::PrivateRoot;
        bool opened = OpenPrivateRoot(root, tempRoot, make, own, how.privateRoot);
        if (!how.base.Assign(how.privateRoot.path.Text(), how.privateRoot.path.Length()))
            return false;
        if (!opened) {
            how.problem = how.privateRoot.problem;
            return false;
        }
        parent = &own;
    } else if (!how.base.Assign(tempRoot)) {
        return false;
    }
    how.stoppedAt = RootStage::SweepRoot;
    how.problem = sweepRoot.OpenRoot(*parent, L"zyl", make);
    return how.problem == RootProblem::None;
}

} // namespace zyl::platform
