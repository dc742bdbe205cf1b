// The way from a temp root to its sweep root, written once for both backends: which roots
// lie between them is the same rule everywhere; only how each is opened and checked is the
// backend's.
#include "JoinedText.h"
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {
namespace {

// Whether a root that opening gave the problem is refused: anything but one held open, or
// one that is missing and was not to be made (there is nothing in it yet).
bool IsRefused(RootProblem problem, bool make) {
    return problem != RootProblem::None && (problem != RootProblem::Missing || make);
}

// Opens the root that stands in for the refused one that choice names: whoever took the name
// keeps it, and the user's storage goes elsewhere. True with own open.
bool OpenStandIn(bool make, StorageDirectory& own, PrivateRootChoice& choice) {
    choice.problem = OpenFallbackRoot(make, own, choice.path);
    if (choice.path.Length() == 0)
        choice.problem = choice.refusedProblem; // no root elsewhere: the refusal stands
    else if (make && choice.problem == RootProblem::Missing)
        choice.problem = RootProblem::NotMade; // a parent of it is missing
    return choice.problem == RootProblem::None;
}

} // namespace

bool OpenPrivateRoot(const StorageDirectory& shared, const wchar_t* sharedText, bool make,
                     StorageDirectory& own, PrivateRootChoice& choice) noexcept {
    choice.refusedProblem = RootProblem::None;
    choice.problem = RootProblem::None;
    WideText name;
    if (!PrivateRootName(name) || !JoinText(sharedText, name.Text(), L"/", choice.path))
        return false;
    choice.problem = own.OpenRoot(shared, name.Text(), make);
    if (!IsRefused(choice.problem, make))
        return choice.problem == RootProblem::None;
    choice.refusedProblem = choice.problem;
    if (!choice.refused.Assign(choice.path.Text(), choice.path.Length() - 1)) {
        choice.refusedProblem = RootProblem::None; // nothing to name: a plain failure
        choice.problem = RootProblem::None;
        return false;
    }
    return OpenStandIn(make, own, choice);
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
    if (parent != &root || !IsRefused(how.problem, make) || !StandsInForRefusedSweepRoot())
        return how.problem == RootProblem::None;
    // A sweep root refused in the temp root itself, where others may have taken the name:
    // the private root that stands in holds the sweep root instead, as for a refused private
    // root, and nothing is made under the refused name.
    PrivateRootChoice& choice = how.privateRoot;
    choice.refusedProblem = how.problem;
    if (!JoinText(tempRoot, L"zyl", L"", choice.refused)) {
        choice.refusedProblem = RootProblem::None; // nothing to name: a plain failure
        how.problem = RootProblem::None;
        return false;
    }
    how.stoppedAt = RootStage::PrivateRoot;
    bool opened = OpenStandIn(make, own, choice);
    if (!how.base.Assign(choice.path.Text(), choice.path.Length()))
        return false;
    if (!opened) {
        how.problem = choice.problem;
        return false;
    }
    how.stoppedAt = RootStage::SweepRoot;
    how.problem = sweepRoot.OpenRoot(own, L"zyl", make);
    return how.problem == RootProblem::None;
}

} // namespace zyl::platform
