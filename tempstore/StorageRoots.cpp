// The roots of temporary storage: the user's private root and the sweep root, checked.
#include "StorageRoots.h"

#include "TempRootReports.h"

namespace ZYL::Devices {

bool OpenSweepRoot(const KString& tempRoot, IFileHandler* maker, KString& base,
                   zyl::platform::StorageDirectory& sweepRoot) {
    using zyl::platform::RootProblem;
    using zyl::platform::RootStage;
    zyl::platform::SweepRootOpening how;
    bool make = maker != nullptr;
    bool opened = zyl::platform::OpenSweepRoot(tempRoot.ToChars(), make, sweepRoot, how);
    if (!opened && make && how.stoppedAt == RootStage::TempRoot &&
        how.problem == RootProblem::Missing) {
        // Made as the handler makes directories, its parents too; its result is not
        // examined, as what counts is what the root is when it is opened and checked.
        KString missing(tempRoot);
        if (!missing.Failed())
            maker->MakeDirectory(&missing);
        opened = zyl::platform::OpenSweepRoot(tempRoot.ToChars(), make, sweepRoot, how);
        if (!opened && how.stoppedAt == RootStage::TempRoot && how.problem == RootProblem::Missing)
            how.problem = RootProblem::NotMade;
    }
    if (how.stoppedAt != RootStage::TempRoot)
        ReportPrivateRoot(how.privateRoot);
    if (!opened) {
        // A missing root is news only where it was to be made; a refused private root has
        // been told already.
        bool told = how.stoppedAt == RootStage::PrivateRoot &&
                    how.privateRoot.refusedProblem != RootProblem::None;
        if (how.problem != RootProblem::None && (how.problem != RootProblem::Missing || make) &&
            !told) {
            KString path = how.stoppedAt == RootStage::SweepRoot ? KString(how.base.Text()) + L"zyl"
                           : how.stoppedAt == RootStage::PrivateRoot ? RootName(how.base)
                                                                     : tempRoot;
            ReportRefusedRoot(path.Failed() ? L"a root of temporary storage" : path.ToChars(),
                              how.problem);
        }
        return false;
    }
    KString chosen(how.base.Text());
    if (chosen.Failed())
        return false;
    base.Swap(chosen);
    return true;
}

} // namespace ZYL::Devices
