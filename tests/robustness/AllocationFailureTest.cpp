// Allocation failure at every point. Each operation runs once on a fresh state to count its
// host-heap allocations; then, for each of them, once more on a fresh state with that one
// allocation failing. Every run must give the operation's own result or a failure that it
// allows, leave the host heap as it found it, and leave nothing on disk that a successful
// run would not leave or that Clear and the sweep cannot take away.
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "robustness/RobustnessSupport.h"
#include "support/Scratch.h"
#include "zyl/platform/FileSystem.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::IBinaryIOHandler;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;

// One run of one operation: a fresh directory holding the state that the operation starts
// from, an installed handler whose temp root lies in that directory, and the allocation
// failure armed around the call alone.
class OperationRun {
public:
    // The order matters: the old directory goes first, the temp root is set before the handler
    // exists, and the handler is installed last. Only the removal ignores its error, since on the
    // first run there is nothing to remove; create_directories throws if it cannot prepare the
    // state.
    OperationRun(const std::wstring& root, int failAt) : mRoot(root), mFailAt(failAt) {
        std::error_code error;
        fs::remove_all(PlatformPath(root), error);
        fs::create_directories(PlatformPath(root + L"temp"));
        Sys::SetApplicationTempDirectory(KString(At(L"temp/").c_str()));
        handler = new ZYLFileHandler;
        Sys::InstallFileHandler(handler);
    }
    // The run holds raw owning pointers and has no destructor that frees them. A copy would
    // release them twice, and every run has to end with Release.
    OperationRun(const OperationRun&) = delete;
    OperationRun& operator=(const OperationRun&) = delete;

    std::wstring At(const std::wstring& relative) const { return mRoot + relative; }
    KString KAt(const std::wstring& relative) const { return KString(At(relative).c_str()); }
    fs::path Path(const std::wstring& relative) const { return PlatformPath(At(relative)); }
    bool Exists(const std::wstring& relative) const {
        std::error_code error;
        // symlink_status looks at the entry itself, so a link whose target is gone still counts as
        // existing. A status that cannot be read counts as absent.
        return fs::exists(fs::symlink_status(Path(relative), error));
    }
    void Write(const std::wstring& relative, const std::string& content = "") const {
        fs::create_directories(Path(relative).parent_path());
        std::ofstream out(Path(relative), std::ios::binary);
        out << content;
        // An ASSERT returns from this function only. The test is marked as failed, but the caller
        // goes on.
        ASSERT_TRUE(out.good()) << "cannot write " << Show(relative);
    }

    // A returned string described for comparison between runs, the run's directory shown
    // as "<run>/"; the string is released.
    std::string Describe(KString* text) const {
        if (!text)
            return "null";
        std::wstring value = text->ToChars();
        delete text;
        // Separators are unified before the prefix is compared, because the run's root is written
        // with "/". A path to images/x.fx in the run's directory is then shown as
        // "<run>/images/x.fx", which is equal in every run.
        for (wchar_t& unit : value)
            if (unit == L'\\')
                unit = L'/';
        if (value.compare(0, mRoot.size(), mRoot) == 0)
            value = L"<run>/" + value.substr(mRoot.size());
        return "'" + Show(value) + "'";
    }

    // The call, with the failure armed; its allocations are counted.
    // A reference that the call returns stays one: no copy is made while the failure is armed.
    template <typename Call> decltype(auto) Armed(Call&& call) {
        // Counting starts directly before the call and ends directly after it, so what a row
        // allocates to prepare arguments or to describe the outcome is neither counted nor made to
        // fail.
        std::int64_t before = HeapOperators::AllocationCount();
        HeapOperators::FailAfter(mFailAt);
        // The result is stored, so the call must return something; calls to void methods return a
        // dummy 0 from their lambda. The plain name in the return below matters as well: with
        // parentheses around it, decltype(auto) would yield a reference to this local.
        decltype(auto) result = call();
        // Needed when the call made too few allocations to reach the armed failure, which would
        // otherwise strike the first allocation after it.
        HeapOperators::FailAfter(-1);
        mAllocations += HeapOperators::AllocationCount() - before;
        return result;
    }
    int Allocations() const { return static_cast<int>(mAllocations); }

    // Releases everything the run holds, then sweeps the sweep root with every directory
    // there past its grace period: what a later Clear or sweep would take goes now.
    void Release() {
        // Any of the three may be null here, either because the row never set it or because its
        // call already destroyed it.
        if (stream)
            stream->Delete();
        if (owner)
            owner->Delete();
        if (handler)
            handler->Delete();
        stream = nullptr;
        owner = handler = nullptr;
        // Takes away the entry that the module's initialize may have registered. Without such an
        // entry it merely answers false.
        ZYL::Objects::ObjModel::Factory()->RemoveObject(FileHandlerName());
        // A row may have replaced the temp root, so it is set again before the sweeper looks for
        // it.
        Sys::SetApplicationTempDirectory(KString(At(L"temp/").c_str()));
        AgeSweepRoot(Path(L"temp/zyl"));
        // Declared before the scope object, so the sweeper is uninstalled before it is destroyed.
        ZYLFileHandler sweeper;
        InstalledHandlerScope installed(&sweeper);
        sweeper.ClearTempDirectory();
    }

    ZYLFileHandler* handler = nullptr;  // the handler under test; null once a row destroyed it
    ZYLFileHandler* owner = nullptr;    // a second live handler, when a row needs one
    IBinaryIOHandler* stream = nullptr; // a stream that a row opened before its call

private:
    std::wstring mRoot;
    // The number of allocations that succeed before one fails: 0 fails the first, 2 the third, and
    // -1 none.
    int mFailAt;
    std::int64_t mAllocations = 0;
};

// One operation of the table. Outcomes are plain strings compared for equality, so a call must
// describe the same result identically in every run and leave out anything drawn at random. An
// empty failures list means that the operation has to succeed whichever allocation fails.
struct AllocationRow {
    std::string operation;
    // Builds the state that the call starts from; its allocations are not counted.
    std::function<void(OperationRun&)> prepare;
    // Makes the call through OperationRun::Armed and describes its outcome.
    std::function<std::string(OperationRun&)> call;
    // Outcomes that a failed allocation may give besides the outcome without one.
    std::vector<std::string> failures;
};

// The three search-path lists, each reached through its own four operations.
struct PathList {
    const char* name;
    void (ZYLFileHandler::*add)(const KString&);
    // Returns a reference into the list, which is why the row that reads it spells out its
    // lambda's return type.
    const KString& (ZYLFileHandler::*entry)(int) const;
    void (ZYLFileHandler::*remove)(int);
    int (ZYLFileHandler::*count)();
};

// Has static storage, so the references that the row lambdas keep to its elements stay valid after
// Rows has returned.
const PathList kPathLists[] = {
    {"ShaderPath", &ZYLFileHandler::AddShaderPath, &ZYLFileHandler::ShaderPath,
     &ZYLFileHandler::RemoveShaderPath, &ZYLFileHandler::ShaderPathCount},
    {"ShaderIncludePath", &ZYLFileHandler::AddShaderIncludePath, &ZYLFileHandler::ShaderIncludePath,
     &ZYLFileHandler::RemoveShaderIncludePath, &ZYLFileHandler::ShaderIncludePathCount},
    {"ImagePath", &ZYLFileHandler::AddImagePath, &ZYLFileHandler::ImagePath,
     &ZYLFileHandler::RemoveImagePath, &ZYLFileHandler::ImagePathCount},
};

// Writes the whole list as one string, such as "count 2 'first/' 'second/'", so that a lost,
// changed or reordered entry alters the outcome as much as a wrong count.
std::string ListState(ZYLFileHandler& handler, const PathList& list) {
    int count = (handler.*list.count)();
    std::string state = "count " + std::to_string(count);
    for (int i = 0; i < count; ++i)
        state += " '" + Show((handler.*list.entry)(i)) + "'";
    return state;
}

// A handler with an activated directory that holds a temporary file and a file of the
// host's, and a registered file outside it.
void PrepareTemporaryStorage(OperationRun& run) {
    // Called for its effect, the activation of a directory. The returned string belongs to the
    // caller and is deleted at once.
    delete run.handler->GetActivatedTempDir();
    KString made;
    ASSERT_TRUE(run.handler->TempFileName(made));
    run.Write(L"outside.txt", "registered");
    run.handler->RegisterTempFile(run.KAt(L"outside.txt"));
}

// What became of the storage of PrepareTemporaryStorage.
std::string TemporaryStorageState(OperationRun& run) {
    // Checked first because no row that uses this helper lists "registered file kept" as a
    // failure: the registered file has to go even when an allocation fails, while a directory left
    // for the sweep is allowed.
    if (run.Exists(L"outside.txt"))
        return "registered file kept";
    return Snapshot(run.Path(L"temp/zyl")).empty() ? "released" : "directory left";
}

std::string Answer(bool answer) {
    return answer ? "true" : "false";
}

// Stands in as the installed handler while Clear runs, so that the registry shows in the
// files that Clear asks it to delete; it deletes nothing.
class DeletionRecorder : public ZYLFileHandler {
public:
    bool DelFile(const KString& path) override {
        deleted.push_back(Show(path));
        // Answers that nothing was deleted, which is the truth, so the file remains on disk.
        return false;
    }
    std::vector<std::string> deleted;
};

// How many files the handler's registry holds, as its Clear asks for them; the registry is
// empty afterwards.
std::string ClearedRegistry(OperationRun& run) {
    DeletionRecorder recorder;
    Sys::InstallFileHandler(&recorder);
    run.handler->Clear();
    // The recorder is a local object, so the run's handler has to be installed again before this
    // function returns.
    Sys::InstallFileHandler(run.handler);
    return std::to_string(recorder.deleted.size()) + " registered";
}

// The platform's temp root as TempDirectory writes it, "/" for every "\".
std::string PlatformTempRoot() {
    zyl::platform::WideText root;
    if (!zyl::platform::TempRoot(root))
        return "(none)";
    std::wstring text = root.Text();
    for (wchar_t& unit : text)
        if (unit == L'\\')
            unit = L'/';
    return "'" + Show(text) + "'";
}

// Builds the table row by row. Each row prepares its state unarmed, makes one call through Armed
// and turns the result, with the state left on disk or in the handler, into a string. Any outcome
// that contradicts itself, such as an answer of true for a directory that is missing, gets a text
// that no failures list contains and so fails the test.
std::vector<AllocationRow> Rows() {
    std::vector<AllocationRow> rows;
    auto nothing = [](OperationRun&) {};

    // The primary table, in its order.
    rows.push_back({"destructor",
                    PrepareTemporaryStorage,
                    [](OperationRun& run) {
                        run.Armed([&] {
                            delete run.handler;
                            // Armed needs a value to store, so the lambda returns a dummy.
                            return 0;
                        });
                        // Tells Release that the handler is gone; without this it would be deleted
                        // a second time.
                        run.handler = nullptr;
                        Sys::InstallFileHandler(nullptr); // it was the installed one
                        return TemporaryStorageState(run);
                    },
                    {"directory left"}});
    rows.push_back({"Delete",
                    PrepareTemporaryStorage,
                    [](OperationRun& run) {
                        run.Armed([&] {
                            run.handler->Delete();
                            return 0;
                        });
                        // Delete has destroyed the handler, as in the row above, so the pointer
                        // must not reach Release.
                        run.handler = nullptr;
                        Sys::InstallFileHandler(nullptr); // it was the installed one
                        return TemporaryStorageState(run);
                    },
                    {"directory left"}});
    // The same name lies in two search locations. If a failed allocation made the search skip one
    // and find the other, the path would differ from the reference and would not be null either,
    // so a search that cannot build a path has to give up.
    auto prepareFindFile = [](OperationRun& run) {
        run.Write(L"a/b/zyl-robustness.fx");
        run.Write(L"images/zyl-robustness.fx");
        run.handler->AddShaderPath(run.KAt(L"a/b/"));
        run.handler->AddImagePath(run.KAt(L"images"));
    };
    // The executable directory and the levels above it hold no such name: every stage
    // before the shader paths runs to its end.
    rows.push_back({"FindFile (along the locations)",
                    prepareFindFile,
                    [](OperationRun& run) {
                        // Built before the call is armed, so its units are not among the
                        // allocations that are made to fail.
                        KString name(L"zyl-robustness.fx");
                        return run.Describe(
                            run.Armed([&] { return run.handler->FindFile(&name, 0x3F); }));
                    },
                    {"null"}});
    rows.push_back({"FindFile (an absolute name)",
                    prepareFindFile,
                    [](OperationRun& run) {
                        KString name = run.KAt(L"images/zyl-robustness.fx");
                        return run.Describe(
                            run.Armed([&] { return run.handler->FindFile(&name, 0); }));
                    },
                    {"null"}});
    rows.push_back({"ExeDirectory",
                    nothing,
                    [](OperationRun& run) {
                        return run.Describe(run.Armed([&] { return run.handler->ExeDirectory(); }));
                    },
                    {"null"}});
    // The host's directory cannot be had when its copy cannot be allocated, and then the
    // platform's is used, as when the host has set none.
    rows.push_back({"TempDirectory (the host's)",
                    nothing,
                    [](OperationRun& run) {
                        std::string root =
                            run.Describe(run.Armed([&] { return run.handler->TempDirectory(); }));
                        // The fallback gets a name of its own, so that the failures list can hold
                        // a fixed text although the real root differs between machines.
                        return root == PlatformTempRoot() ? std::string("the platform's") : root;
                    },
                    {"null", "the platform's"}});
    // An empty host directory makes the handler turn to the platform's, so here a failure leaves
    // nothing to fall back on and null is the only other outcome. Release sets the host's
    // directory again.
    rows.push_back({"TempDirectory (the platform's)",
                    [](OperationRun&) { Sys::SetApplicationTempDirectory(KString()); },
                    [](OperationRun& run) {
                        return run.Describe(
                            run.Armed([&] { return run.handler->TempDirectory(); }));
                    },
                    {"null"}});
    rows.push_back({"ClearTempDirectory",
                    [](OperationRun& run) {
                        // A second handler with an activated directory plays another live user of
                        // the sweep root. It is kept in the run so that its directory is still in
                        // use during the sweep and Release can delete it later.
                        run.owner = new ZYLFileHandler;
                        delete run.owner->GetActivatedTempDir();
                        run.Write(L"temp/zyl/old/f.txt", "abandoned");
                        run.Write(L"temp/zyl/older/a/b.txt", "abandoned");
                        // Ages the owner's directory along with the abandoned ones, so its age
                        // cannot be what protects it from the sweep.
                        AgeSweepRoot(run.Path(L"temp/zyl"));
                    },
                    [](OperationRun& run) {
                        run.Armed([&] {
                            run.handler->ClearTempDirectory();
                            return 0;
                        });
                        // The owner's directory is the one left besides the abandoned ones.
                        std::set<std::string> left = Snapshot(run.Path(L"temp/zyl"));
                        bool ownerKept = false;
                        // A snapshot entry that ends in "wip=" is the marker with nothing after
                        // the "=". The size test keeps size() - 4 from wrapping round on short
                        // entries.
                        for (const std::string& entry : left)
                            if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, "wip=") == 0)
                                ownerKept = true;
                        // Losing a directory in use is not among the allowed failures, whereas
                        // leaving an abandoned one for a later sweep is.
                        if (!ownerKept)
                            return std::string("live directory lost");
                        return run.Exists(L"temp/zyl/old") || run.Exists(L"temp/zyl/older")
                                   ? std::string("partly swept")
                                   : std::string("swept");
                    },
                    {"partly swept"}});
    rows.push_back({"CurrentDirectory",
                    nothing,
                    [](OperationRun& run) {
                        return run.Describe(
                            run.Armed([&] { return run.handler->CurrentDirectory(); }));
                    },
                    {"null"}});
    // The empty failures list demands the right answer at every point; false for an existing
    // directory would mislead a caller who takes it as fact.
    rows.push_back({"IsDirectory",
                    [](OperationRun& run) { run.Write(L"a/f.txt"); },
                    [](OperationRun& run) {
                        KString path = run.KAt(L"a");
                        return Answer(run.Armed([&] { return run.handler->IsDirectory(&path); }));
                    },
                    {}});
    rows.push_back({"MakeDirectory",
                    [](OperationRun& run) { run.Write(L"a/f.txt"); },
                    [](OperationRun& run) {
                        // Only "a" exists, so three levels have to be made and a failure can
                        // strike between them.
                        KString path = run.KAt(L"a/b/c/d");
                        bool made = run.Armed([&] { return run.handler->MakeDirectory(&path); });
                        bool exists = fs::is_directory(run.Path(L"a/b/c/d"));
                        // Compares the answer with the disk in both directions: true needs the
                        // directory, and false must not be given when it is there.
                        if (made != exists)
                            return std::string("answered ") + Answer(made) +
                                   " for a directory that " + (exists ? "exists" : "is missing");
                        // A later call makes what is missing.
                        return made ? std::string("made")
                                    : "false, then " + Answer(run.handler->MakeDirectory(&path));
                    },
                    {"false, then true"}});
    rows.push_back(
        {"FragmentLibraryPath (read)",
         [](OperationRun& run) { run.handler->FragmentLibraryPath(KString(L"libs/fragments")); },
         [](OperationRun& run) {
             // This read returns a copy by value, so running out of memory shows as a marked
             // string and not as null. An unmarked empty string would be reported as '' and
             // rejected.
             KString value = run.Armed([&] { return run.handler->FragmentLibraryPath(); });
             return value.Failed() ? std::string("failed") : "'" + Show(value) + "'";
         },
         {"failed"}});
    rows.push_back(
        {"FragmentLibraryPath (write)",
         [](OperationRun& run) { run.handler->FragmentLibraryPath(KString(L"old/fragments")); },
         [](OperationRun& run) {
             // A failed write must keep the earlier path whole. An empty, marked or half-copied
             // value matches neither allowed outcome.
             KString path(L"new/fragments/library/path");
             run.Armed([&] {
                 run.handler->FragmentLibraryPath(path);
                 return 0;
             });
             return "'" + Show(run.handler->FragmentLibraryPath()) + "'";
         },
         {"'old/fragments'"}});
    for (const PathList& list : kPathLists) {
        std::string name = list.name;
        // Two entries, so that reading index 1 and removing index 0 both show whether positions
        // are handled correctly.
        auto prepareTwo = [&list](OperationRun& run) {
            (run.handler->*list.add)(KString(L"first/"));
            (run.handler->*list.add)(KString(L"second"));
        };
        rows.push_back({name + " (read)",
                        prepareTwo,
                        [&list](OperationRun& run) {
                            // Without the stated return type the lambda would return a KString by
                            // value and copy the entry while the failure is armed. The row would
                            // then test that copy and not the read.
                            return "'" + Show(run.Armed([&]() -> const KString& {
                                       return (run.handler->*list.entry)(1);
                                   })) +
                                   "'";
                        },
                        {}});
        // With and without a final separator: the entry is the path itself, or the path
        // joined to "/". A list of eight entries grows with the ninth.
        const wchar_t* const paths[] = {L"shaders\\", L"shaders"};
        for (const wchar_t* path : paths) {
            // The path pointer is captured by value and refers to a literal, so it remains valid
            // when the row runs later.
            rows.push_back({"Add" + name + " ('" + Show(std::wstring(path)) + "')",
                            [&list](OperationRun& run) {
                                // Eight entries fill the first capacity. The call under test has
                                // to enlarge the list, and the allowed failure is these eight
                                // entries exactly as they were.
                                for (int i = 0; i < 8; ++i)
                                    (run.handler->*list.add)(KString(L"earlier/"));
                            },
                            [&list, path](OperationRun& run) {
                                KString text(path);
                                run.Armed([&] {
                                    (run.handler->*list.add)(text);
                                    return 0;
                                });
                                return ListState(*run.handler, list);
                            },
                            {"count 8 'earlier/' 'earlier/' 'earlier/' 'earlier/' 'earlier/' "
                             "'earlier/' 'earlier/' 'earlier/'"}});
        }
        // Removing the first entry has to leave the second in its place. No failure is listed, so
        // removal may not depend on getting memory.
        rows.push_back({"Remove" + name,
                        prepareTwo,
                        [&list](OperationRun& run) {
                            run.Armed([&] {
                                (run.handler->*list.remove)(0);
                                return 0;
                            });
                            return ListState(*run.handler, list);
                        },
                        {}});
        rows.push_back({name + "Count",
                        prepareTwo,
                        [&list](OperationRun& run) {
                            return std::to_string(
                                run.Armed([&] { return (run.handler->*list.count)(); }));
                        },
                        {}});
    }
    rows.push_back({"DeleteDirectory",
                    [](OperationRun& run) {
                        run.Write(L"tree/x.txt", "x");
                        // The nested folders force the deletion to descend, so a failure can stop
                        // it with part of the tree gone.
                        run.Write(L"tree/a/b/c.txt", "c");
                        run.Write(L"tree/a/d.txt", "d");
                        // Lies outside the tree. The comparison of the disk before and after each
                        // run reports it if the deletion reaches too far.
                        run.Write(L"beside.txt", "beside");
                    },
                    [](OperationRun& run) {
                        KString path = run.KAt(L"tree");
                        bool deleted =
                            run.Armed([&] { return run.handler->DeleteDirectory(path); });
                        // True has to mean that the tree is gone and false that something of it
                        // remains; any other combination gives a text that no list allows.
                        if (deleted != !run.Exists(L"tree"))
                            return std::string("answered ") + Answer(deleted) +
                                   " for a tree that " + (deleted ? "stayed" : "went");
                        // A later call finishes the work.
                        return deleted
                                   ? std::string("deleted")
                                   : "false, then " + Answer(run.handler->DeleteDirectory(path));
                    },
                    {"false, then true"}});
    rows.push_back({"DelFile",
                    [](OperationRun& run) { run.Write(L"f.txt", "f"); },
                    [](OperationRun& run) {
                        KString path = run.KAt(L"f.txt");
                        return Answer(run.Armed([&] { return run.handler->DelFile(path); }));
                    },
                    {}});
    // The directory is activated beforehand, which limits the failures to those of naming and
    // creating the file. The next row covers the same call with the activation included.
    rows.push_back({"TempFileName",
                    [](OperationRun& run) { delete run.handler->GetActivatedTempDir(); },
                    [](OperationRun& run) {
                        // A recognisable value shows whether a failed call wrote to its output
                        // argument, which it must leave alone.
                        KString name(L"unchanged");
                        bool made = run.Armed([&] { return run.handler->TempFileName(name); });
                        if (!made)
                            return name == L"unchanged" ? std::string("false, name unchanged")
                                                        : "false, name '" + Show(name) + "'";
                        KString* directory = run.handler->GetActivatedTempDir();
                        std::wstring inside = directory ? directory->ToChars() : L"(none)";
                        delete directory;
                        fs::path file = PlatformPath(name.ToChars());
                        std::error_code error;
                        // The file must exist, be empty and lie in the activated directory.
                        // equivalent compares the two directories by identity, so different
                        // spellings and a final "/" make no difference.
                        bool ok = fs::is_regular_file(file) && fs::file_size(file, error) == 0 &&
                                  fs::equivalent(file.parent_path(), PlatformPath(inside), error);
                        return ok ? std::string("made") : "true, but '" + Show(name) + "'";
                    },
                    {"false, name unchanged"}});
    rows.push_back({"TempFileName (first activation)",
                    nothing,
                    [](OperationRun& run) {
                        KString name(L"unchanged");
                        bool made = run.Armed([&] { return run.handler->TempFileName(name); });
                        if (!made)
                            return name == L"unchanged" ? std::string("false, name unchanged")
                                                        : "false, name '" + Show(name) + "'";
                        return fs::is_regular_file(PlatformPath(name.ToChars()))
                                   ? std::string("made")
                                   : "true, but '" + Show(name) + "'";
                    },
                    {"false, name unchanged"}});
    const bool keeps[] = {true, false};
    for (bool keep : keeps) {
        // Both values of keep run over the same three-byte file. Normally they give "size 3, kept"
        // and "size 3, gone".
        rows.push_back({std::string("NewBinaryIOHandler (keep ") + Answer(keep) + ")",
                        [](OperationRun& run) { run.Write(L"data.bin", "abc"); },
                        [keep](OperationRun& run) {
                            KString path = run.KAt(L"data.bin");
                            IBinaryIOHandler* stream = run.Armed(
                                [&] { return run.handler->NewBinaryIOHandler(path, keep); });
                            if (!stream)
                                return std::string("null");
                            // Read before Delete, which ends the stream. A handler without an open
                            // file reports 0xFFFFFFFF.
                            std::uint32_t size = stream->Size();
                            stream->Delete();
                            if (size == 0xFFFFFFFF)
                                return std::string("no file");
                            // Looks for the file only after the stream has been deleted, since
                            // that is when a file not to be kept disappears.
                            return "size " + std::to_string(size) +
                                   (run.Exists(L"data.bin") ? ", kept" : ", gone");
                        },
                        // A handler is returned without a file when the path's copy for the
                        // open cannot be had.
                        {"null", "no file"}});
    }
    rows.push_back({"DoFileCopy",
                    [](OperationRun& run) { run.Write(L"source.txt", "content"); },
                    [](OperationRun& run) {
                        KString source = run.KAt(L"source.txt"), target = run.KAt(L"target.txt");
                        return Answer(
                            run.Armed([&] { return run.handler->DoFileCopy(source, target); }));
                    },
                    {}});
    rows.push_back({"FindFiles",
                    [](OperationRun& run) {
                        // The two subdirectories are the wanted results. The files within them and
                        // the one beside them would show a listing that descends or does not
                        // filter.
                        run.Write(L"dir/a/x.txt");
                        run.Write(L"dir/b/y.txt");
                        run.Write(L"dir/f.txt");
                    },
                    [](OperationRun& run) {
                        KString directory = run.KAt(L"dir");
                        ListOfStrings names;
                        run.Armed([&] {
                            run.handler->FindFiles(directory, names, true);
                            return 0;
                        });
                        // Whole names of the directory only, each once.
                        std::set<std::string> all = {".", "..", "a", "b"}, seen;
                        for (int i = 0; i < names.Count(); ++i) {
                            std::string name = Show(names[i]);
                            // Rejects a name outside the expected four and, through the failed
                            // insert, one that is listed twice. A shortened name is caught here
                            // too, so "part" means fewer names but each of them correct.
                            if (!all.count(name) || !seen.insert(name).second)
                                return "wrong name '" + name + "'";
                        }
                        return seen == all ? std::string("all") : std::string("part");
                    },
                    {"part"}});
    // The directory is described by its state, not its name: the name is drawn anew in
    // every run.
    auto describeActivated = [](KString* directory) {
        if (!directory)
            return std::string("null");
        std::wstring text = directory->ToChars();
        delete directory;
        bool ended = !text.empty() && text.back() == L'/';
        if (ended && fs::is_directory(PlatformPath(text)) &&
            fs::exists(PlatformPath(text + L"wip")))
            return std::string("activated");
        // A directory that cannot be made is handed out all the same; the next call finds it
        // missing and activates anew.
        if (ended && !fs::exists(PlatformPath(text)))
            return std::string("unmade path");
        return "'" + Show(text) + "'";
    };
    rows.push_back(
        {"GetActivatedTempDir (first)",
         nothing,
         [describeActivated](OperationRun& run) {
             std::string first =
                 describeActivated(run.Armed([&] { return run.handler->GetActivatedTempDir(); }));
             // The second call is unarmed and has to recover from whatever the first left, so each
             // allowed outcome ends in "then activated".
             return first + ", then " + describeActivated(run.handler->GetActivatedTempDir());
         },
         {"null, then activated", "unmade path, then activated"}});
    // The directory already stands, so only the returned copy may fail. Handing out an unmade path
    // is no longer an allowed outcome here.
    rows.push_back({"GetActivatedTempDir (again)",
                    [](OperationRun& run) { delete run.handler->GetActivatedTempDir(); },
                    [describeActivated](OperationRun& run) {
                        return describeActivated(
                            run.Armed([&] { return run.handler->GetActivatedTempDir(); }));
                    },
                    {"null"}});
    // Without a failure the registry holds one file. If the entry cannot be stored the
    // registration is dropped, and the count of 0 shows that nothing half-made was left in it.
    rows.push_back({"RegisterTempFile",
                    [](OperationRun& run) { run.Write(L"reg.txt", "r"); },
                    [](OperationRun& run) {
                        KString path = run.KAt(L"reg.txt");
                        run.Armed([&] {
                            run.handler->RegisterTempFile(path);
                            return 0;
                        });
                        return ClearedRegistry(run);
                    },
                    {"0 registered"}});
    // The mirror of the row above: success leaves 0 registered, and a failure leaves the
    // registration standing.
    rows.push_back({"UnregisterTempFile",
                    [](OperationRun& run) {
                        run.Write(L"reg.txt", "r");
                        run.handler->RegisterTempFile(run.KAt(L"reg.txt"));
                    },
                    [](OperationRun& run) {
                        KString path = run.KAt(L"reg.txt");
                        run.Armed([&] {
                            run.handler->UnregisterTempFile(path);
                            return 0;
                        });
                        return ClearedRegistry(run);
                    },
                    // Unchanged: the one registered file.
                    {"1 registered"}});
    // Allows no failure at all: the registered file must be deleted and the handler must be able
    // to activate a new directory, whichever allocation fails.
    rows.push_back({"Clear",
                    PrepareTemporaryStorage,
                    [](OperationRun& run) {
                        run.Armed([&] {
                            run.handler->Clear();
                            return 0;
                        });
                        // The marker stays open after Clear, and on Windows it keeps the
                        // directory, which the sweep takes later: only the registered file
                        // and the next activation are told.
                        std::string state = run.Exists(L"outside.txt") ? "registered file kept"
                                                                       : "registered file deleted";
                        // Called unarmed, after Clear, to show that the handler can still be used.
                        KString* next = run.handler->GetActivatedTempDir();
                        bool activated =
                            next &&
                            fs::exists(PlatformPath(std::wstring(next->ToChars()) + L"wip"));
                        delete next;
                        return state + (activated ? ", then activated" : ", then not activated");
                    },
                    {}});
    rows.push_back({"CurObjectCount",
                    nothing,
                    [](OperationRun& run) {
                        return std::to_string(
                            run.Armed([&] { return run.handler->CurObjectCount(); }));
                    },
                    {}});
    // The second table.
    rows.push_back({"Clone",
                    nothing,
                    [](OperationRun& run) {
                        auto* clone = run.Armed([&] { return run.handler->Clone(); });
                        // The comparison goes through the IClone base because that is the type
                        // Clone returns. The result is the handler itself, so it must not be
                        // deleted here.
                        return std::string(clone == static_cast<ZYL::Objects::IClone*>(run.handler)
                                               ? "itself"
                                               : "another object");
                    },
                    {}});

    // The binary handler's operations, on a stream over a file of five bytes.
    auto openStream = [](OperationRun& run) {
        run.Write(L"data.bin", "hello");
        KString path = run.KAt(L"data.bin");
        // Kept in the run and not in a local, so that the row's call can use it and Release
        // deletes it afterwards.
        run.stream = run.handler->NewBinaryIOHandler(path, true);
        ASSERT_NE(run.stream, nullptr);
        ASSERT_EQ(run.stream->Size(), 5u);
    };
    rows.push_back({"ReadBytes",
                    openStream,
                    [](OperationRun& run) {
                        // The buffer is zeroed and larger than the file's five bytes, so the text
                        // read is still terminated when it becomes a string.
                        char buffer[8] = {};
                        int read = run.Armed([&] { return run.stream->ReadBytes(buffer, 8); });
                        return std::to_string(read) + " '" + std::string(buffer) + "'";
                    },
                    {}});
    rows.push_back({"WriteBytes",
                    openStream,
                    [](OperationRun& run) {
                        int written = run.Armed([&] { return run.stream->WriteBytes("HE", 2); });
                        // Closed before the file is read back, so that no written bytes are still
                        // held by the stream.
                        run.stream->Close();
                        std::ifstream in(run.Path(L"data.bin"), std::ios::binary);
                        std::string content((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
                        return std::to_string(written) + " '" + content + "'";
                    },
                    {}});
    rows.push_back({"Seek",
                    openStream,
                    [](OperationRun& run) {
                        int answer = run.Armed([&] { return run.stream->Seek(3); });
                        // Seek's effect is seen through an unarmed read. Three bytes into "hello"
                        // two are left, so a read of 3 gives "lo", and the spare zeros end the
                        // text.
                        char buffer[4] = {};
                        run.stream->ReadBytes(buffer, 3);
                        return std::to_string(answer) + " '" + std::string(buffer) + "'";
                    },
                    {}});
    rows.push_back({"Size",
                    openStream,
                    [](OperationRun& run) {
                        return std::to_string(run.Armed([&] { return run.stream->Size(); }));
                    },
                    {}});
    // Asks for the size after closing, so the outcome shows whether the stream really let go of
    // its file. The object itself survives Close, and Release deletes it.
    rows.push_back({"Close",
                    openStream,
                    [](OperationRun& run) {
                        run.Armed([&] {
                            run.stream->Close();
                            return 0;
                        });
                        return std::to_string(run.stream->Size());
                    },
                    {}});
    rows.push_back({"Delete (binary handler)",
                    openStream,
                    [](OperationRun& run) {
                        run.Armed([&] {
                            run.stream->Delete();
                            return 0;
                        });
                        // The stream has destroyed itself, so Release must not delete it again.
                        run.stream = nullptr;
                        return std::string(run.Exists(L"data.bin") ? "kept" : "gone");
                    },
                    {}});

    // The module's entry.
    rows.push_back({"ZYLInitialize",
                    nothing,
                    [](OperationRun& run) {
                        // The run's own handler is already in the count, so only the difference
                        // tells what the entry created.
                        int before = ZYLFileHandler::NetObjectCount();
                        bool registered = run.Armed([] { return ZYLInitialize(); });
                        bool entry = ZYL::Objects::ObjModel::Factory()->Contains(FileHandlerName());
                        int created = ZYLFileHandler::NetObjectCount() - before;
                        // Joins the answer, the factory entry and the object count. Initialization
                        // has to be all or nothing: on failure there is no entry and no object
                        // left without an owner.
                        return Answer(registered) + (entry ? ", entry" : ", no entry") + ", " +
                               std::to_string(created) + " created";
                    },
                    {"false, no entry, 0 created"}});
    rows.push_back(
        {"ZYLShutdown",
         [](OperationRun&) { ASSERT_TRUE(ZYLInitialize()); },
         [](OperationRun& run) { return Answer(run.Armed([] { return ZYLShutdown(); })); },
         {}});
    return rows;
}

// Whether an entry lies inside the sweep root, where Clear and the sweep leave nothing.
bool InSweepRoot(const std::string& entry) {
    const std::string root = "temp/zyl/";
    // The strict size comparison leaves out the root itself: "temp/zyl/old/f.txt" lies inside,
    // whereas "temp/zyl" does not and may remain.
    return entry.size() > root.size() && entry.compare(0, root.size(), root) == 0;
}

// Runs the table. RunOnce gives one row a fresh directory and handler and gathers what it did; the
// test compares those figures with the ones from a run without a failure.
class AllocationFailureTest : public ScratchTest {
protected:
    // What one run yields: the described outcome, the run's directory after preparation and again
    // after Release, and the number of allocations made by the armed call.
    struct Figures {
        std::string outcome;
        std::set<std::string> before, after;
        int allocations = 0;
    };

    // One run of the row with the allocation after failAt failing (none for -1).
    Figures RunOnce(const AllocationRow& row, int failAt) {
        Figures figures;
        // Set before the count is taken: the device library keeps its own copy.
        Sys::SetApplicationTempDirectory(KString(At(L"run/temp/").c_str()));
        // OperationRun sets the same temp root again, which replaces the copy already counted here
        // and so leaves the live count unchanged.
        std::int64_t live = HeapOperators::LiveCount();
        {
            OperationRun run(At(L"run/"), failAt);
            row.prepare(run);
            // Taken after the preparation and before the call, so it holds exactly the files that
            // the operation found.
            figures.before = Snapshot(PlatformPath(At(L"run")));
            figures.outcome = row.call(run);
            figures.allocations = run.Allocations();
            // Inside the block, so that the handlers, the factory entry and the run itself are all
            // gone when the live blocks are compared below.
            run.Release();
        }
        EXPECT_EQ(HeapOperators::LiveCount(), live) << "host-heap blocks left by the run";
        figures.after = Snapshot(PlatformPath(At(L"run")));
        return figures;
    }
};

TEST_F(AllocationFailureTest, EveryOperationSurvivesEachOfItsAllocationsFailing) {
    std::vector<AllocationRow> rows = Rows();
    int points = 0;
    for (const AllocationRow& row : rows) {
        SCOPED_TRACE(row.operation);
        // The run without a failure supplies both the outcome to expect and the number of
        // allocations to fail in turn.
        Figures reference = RunOnce(row, -1);
        bool referenceFailed = false;
        for (const std::string& failure : row.failures)
            referenceFailed = referenceFailed || reference.outcome == failure;
        // If the normal outcome were also a listed failure, a broken operation would pass at every
        // point, so such a row is reported and its points are not tried.
        EXPECT_FALSE(referenceFailed) << "the run without a failure gave " << reference.outcome;
        if (referenceFailed)
            continue;
        for (const std::string& entry : reference.after)
            EXPECT_FALSE(InSweepRoot(entry)) << "left after Clear and the sweep: " << entry;

        // With three allocations in the reference run, failAt takes the values 0, 1 and 2 and
        // fails the first, second and third. A call that allocates nothing gets no further run.
        // This relies on the call allocating in the same order each time, up to the one that
        // fails.
        for (int failAt = 0; failAt < reference.allocations; ++failAt) {
            SCOPED_TRACE(testing::Message() << "the allocation after " << failAt << " fails");
            ++points;
            // Each point starts from a fresh directory and handler, so the damage of one failure
            // cannot hide or cause another.
            Figures failed = RunOnce(row, failAt);
            bool allowed = failed.outcome == reference.outcome;
            for (const std::string& failure : row.failures)
                allowed = allowed || failed.outcome == failure;
            EXPECT_TRUE(allowed) << "outcome " << failed.outcome << ", without a failure "
                                 << reference.outcome;
            // Nothing that a successful run would not leave, but what the failed call did
            // not take away; and nothing lost that a successful run keeps.
            for (const std::string& entry : failed.after) {
                // For a stream with keep false that got no file, data.bin remains although the
                // reference run removed it; it was there before the call, so it is accepted.
                // Nothing inside the sweep root is excused this way, since Clear and the sweep
                // should have taken it.
                bool expected = reference.after.count(entry) ||
                                (failed.before.count(entry) && !InSweepRoot(entry));
                EXPECT_TRUE(expected) << "left behind: " << entry;
            }
            for (const std::string& entry : failed.before) {
                // Entries that the reference run also removed may go. The others, such as
                // beside.txt next to a deleted tree, must survive the failed call too.
                if (reference.after.count(entry)) {
                    EXPECT_TRUE(failed.after.count(entry)) << "lost: " << entry;
                }
            }
        }
    }
    std::cout << "allocation failure: " << rows.size() << " operations, " << points
              << " points tried" << std::endl;
    // Stores the totals with the test's result, so that a table that shrinks or operations that
    // stop allocating show up in the report.
    RecordProperty("operations", static_cast<int>(rows.size()));
    RecordProperty("points", points);
}

} // namespace
} // namespace zyltest
