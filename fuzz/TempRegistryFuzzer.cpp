// RegisterTempFile, UnregisterTempFile and Clear, with activations, temporary files and
// sweeps in between, on files below a scratch root. Clear deletes what is still registered
// and nothing else; a link in the root to a sentinel tree is deleted as a link.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "ZYLDevices.h"
#include "ZYLFileHandler.h"
#include "ZYLObjects.h"

namespace {
namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;
using namespace zylfuzz;

const wchar_t kLink[] = L"L";

// The sentinel and the temp directory are set up once per process; only the root is rebuilt for
// each input. That is enough because "outside" must stay the same throughout.
struct Layout {
    fs::path top = ScratchBase() / "registry";
    fs::path root = top / "root";
    fs::path outside = top / "outside";
    fs::path temp = top / "temp";
    TreeSnapshot outsideBefore;

    Layout() {
        WriteFile(outside / "keep.txt", "outside");
        fs::create_directories(temp);
        // The trailing separator is added by hand, since a filesystem path does not end in one
        // here.
        Sys::SetApplicationTempDirectory(KString(temp.wstring().append(L"/").c_str()));
        outsideBefore = Snapshot(outside);
    }

    void Reset() const {
        // Removing the root first also clears the old link, which would otherwise make the
        // creation below throw.
        RemoveTree(root);
        WriteFile(root / "f.txt", "f");
        WriteFile(root / "a" / "f.txt", "f");
        WriteFile(root / "a" / "b" / "f.txt", "f");
        fs::create_directory_symlink("../outside", root / kLink);
    }
};

// The file that a path names, as the harness compares them: separators as "/", single,
// with no "." step and no final separator.
std::string FileKey(const std::wstring& path) {
    // For example, "/t/root/a//./f.txt/" becomes "/t/root/a/f.txt". Normalizing works on the text
    // alone and keeps a final separator, so the loop drops it. Links are not resolved, so a link's
    // key names the link itself.
    std::string key = FsPath(path).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

bool EndsInSeparator(const std::wstring& path) {
    return !path.empty() && (path.back() == L'/' || path.back() == L'\\');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Layout layout;
    layout.Reset();
    ByteReader bytes(data, size);
    const std::wstring root = layout.root.wstring();
    std::int64_t live = HeapOperators::LiveCount();
    {
        ZYL::Devices::ZYLFileHandler handler;
        // The installed pointer refers to a local object. It has to be taken back before this
        // block ends, or it would outlive the handler.
        Sys::InstallFileHandler(&handler);
        // Two records with two uses: exact texts say what Clear must delete, file keys say what it
        // was allowed to delete under some spelling.
        std::set<std::wstring> registered;    // the exact texts, since the last Clear
        std::set<std::string> everRegistered; // the files, by FileKey
        bool unregistered = false;            // since the last Clear
        for (int op = 0; op < 24 && !bytes.Empty(); ++op) {
            std::uint8_t kind = bytes.Byte() % 8;
            std::wstring path = root + L"/" + ConfinedRelativePath(bytes, kLink);
            CheckConfined(path, root);
            KString text(path.c_str());
            static const char* const kOperations[] = {"Register", "Register", "Unregister",
                                                      "Clear",    "Activate", "TempFileName",
                                                      "Sweep",    "write"};
            Explain(kOperations[kind], path);
            switch (kind) {
            case 0:
            case 1:
                handler.RegisterTempFile(text);
                registered.insert(path);
                everRegistered.insert(FileKey(path));
                break;
            case 2:
                handler.UnregisterTempFile(text);
                // The model does not work out which registrations an unregister ends. It only sets
                // this flag, and the next Clear is then not required to delete anything.
                unregistered = true;
                break;
            case 3: {
                // Files that are surely still registered, by the very text they were given.
                std::set<std::wstring> gone;
                // Collected before Clear, because afterwards nothing tells a deleted file from one
                // that was never there. Only regular files and links count; directories and texts
                // with a final separator carry no demand.
                for (const std::wstring& each : registered) {
                    std::error_code error;
                    fs::file_status status = fs::symlink_status(FileKey(each), error);
                    if (!unregistered && !EndsInSeparator(each) &&
                        (fs::is_regular_file(status) || fs::is_symlink(status)))
                        gone.insert(each);
                }
                handler.Clear();
                for (const std::wstring& each : gone) {
                    std::error_code error;
                    // The status is the link's own. Following it would find the sentinel tree or
                    // nothing, and neither tells whether the link was deleted.
                    Require(!fs::exists(fs::symlink_status(FileKey(each), error)),
                            "Clear left a registered file");
                }
                // everRegistered is kept: a file deleted by this Clear is still gone at the end of
                // the input and must stay excused there.
                registered.clear();
                unregistered = false;
                break;
            }
            case 4:
                // The caller owns the returned text, so it is deleted here. The handler keeps the
                // directory itself.
                delete handler.GetActivatedTempDir();
                break;
            case 5: {
                KString name;
                // The extra byte is read only when a name was given. The name goes into neither
                // set, so the model makes no demand on that file.
                if (handler.TempFileName(name) && bytes.Byte() % 2)
                    handler.RegisterTempFile(name);
                break;
            }
            case 6:
                handler.ClearTempDirectory();
                break;
            default:
                // Writing to a path that ends in the link would go through it into the sentinel
                // tree and fail the check below through the harness's own doing. The root comes
                // first in each path, so size() - 2 cannot wrap.
                if (!EndsInSeparator(path) && path.compare(path.size() - 2, 2, L"/L") != 0 &&
                    path.compare(path.size() - 2, 2, L"\\L") != 0) {
                    std::error_code error;
                    fs::path file = FileKey(path);
                    fs::create_directories(file.parent_path(), error);
                    std::ofstream(file) << "content";
                }
                break;
            }
            // Checked after each operation, so a failure points at the one that caused it.
            Require(Snapshot(layout.outside) == layout.outsideBefore,
                    "a file beside the root changed");
        }
        // Done while the handler is still alive, before its destructor runs at the end of the
        // block.
        Sys::InstallFileHandler(nullptr);
        // What was never registered in any form stays.
        for (const char* file : {"f.txt", "a/f.txt", "a/b/f.txt"}) {
            std::string key = FileKey((layout.root / file).wstring());
            // Registering "a\f.txt" gives the same key as "a/f.txt" and excuses that file.
            // Registering only the directory "a" does not, so the files below it must remain.
            if (!everRegistered.count(key))
                Require(fs::exists(key), "a file that was never registered went");
        }
    }
    Require(HeapOperators::LiveCount() == live, "host-heap blocks leaked");
    // The handler took its activated directory with it.
    std::error_code error;
    // If the directory does not exist, the iterator sets the error and is at its end at once, so
    // the loop body is skipped and the check passes.
    for (const auto& entry : fs::directory_iterator(layout.temp / "zyl", error))
        Require(false,
                ("an activated directory outlived its handler: " + entry.path().filename().string())
                    .c_str());
    return 0;
}
