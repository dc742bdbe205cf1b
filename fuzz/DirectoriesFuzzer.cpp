// MakeDirectory and DeleteDirectory on paths below a scratch root. Beside the root lie a
// sentinel tree and a sibling whose name starts with the root's; a link in the root points
// at the sentinel. Nothing outside the root may change, whatever the path.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "ZYLFileHandler.h"
#include "ZYLObjects.h"
#include "zyl/platform/FileSystem.h"

namespace {
namespace fs = std::filesystem;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;
using namespace zylfuzz;

const wchar_t kLink[] = L"L";

struct Layout {
    fs::path top = ScratchBase() / "directories";
    fs::path root = top / "root";
    fs::path outside = top / "outside";
    fs::path sibling = top / "rootx";
    TreeSnapshot outsideBefore;
    TreeSnapshot siblingBefore;

    Layout() {
        WriteFile(outside / "keep.txt", "outside");
        WriteFile(outside / "sub" / "deep.txt", "deep");
        WriteFile(sibling / "keep.txt", "sibling");
        WriteFile(top / "keep.txt", "top");
        outsideBefore = Snapshot(outside);
        siblingBefore = Snapshot(sibling);
    }

    // A fresh root for each input: a small tree, a relative and an absolute link outside.
    void Reset() const {
        RemoveTree(root);
        WriteFile(root / "a" / "b" / "f.txt", "f");
        WriteFile(root / "d" / "f.txt", "f");
        fs::create_directories(root / "c");
        fs::create_directory_symlink("../outside", root / kLink);
        fs::create_directory_symlink(outside, root / "a" / kLink);
    }

    void CheckOutside() const {
        Require(Snapshot(outside) == outsideBefore, "the tree beside the root changed");
        Require(Snapshot(sibling) == siblingBefore, "the root's sibling changed");
        Require(fs::exists(top / "keep.txt"), "a file beside the root went");
    }
};

// Whether an entry of the path's name stands there, of whatever kind: the final separators
// dropped, since "file/" names nothing.
bool Exists(std::wstring path) {
    while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\'))
        path.pop_back();
    return zyl::platform::GetAttributes(path.c_str()) != zyl::platform::kNoAttributes;
}

// Whether the path, final separators dropped, names an entry that is no directory.
bool IsPlainFile(std::wstring path) {
    while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\'))
        path.pop_back();
    std::uint32_t attributes = zyl::platform::GetAttributes(path.c_str());
    return attributes != zyl::platform::kNoAttributes &&
           !(attributes & zyl::platform::kAttributeDirectory);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Layout layout;
    layout.Reset();
    ByteReader bytes(data, size);
    // The root is written with "\" at times: the platform reads both separators.
    std::wstring root = layout.root.wstring();
    if (bytes.Byte() & 1)
        for (wchar_t& unit : root)
            if (unit == L'/')
                unit = L'\\';
    std::int64_t live = HeapOperators::LiveCount();
    {
        ZYL::Devices::ZYLFileHandler handler;
        for (int op = 0; op < 16 && !bytes.Empty(); ++op) {
            std::uint8_t kind = bytes.Byte() % 3;
            std::wstring path = root + L"/" + ConfinedRelativePath(bytes, kLink);
            CheckConfined(path, root);
            KString text(path.c_str());
            Explain(kind == 0 ? "MakeDirectory" : kind == 1 ? "DeleteDirectory" : "write", path);
            bool wasFile = IsPlainFile(path);
            if (kind == 0) {
                if (handler.MakeDirectory(&text))
                    Require(Exists(path), "MakeDirectory answered true for no entry");
                Require(!wasFile || IsPlainFile(path), "MakeDirectory replaced a file");
            } else if (kind == 1) {
                bool removed = handler.DeleteDirectory(text);
                if (removed)
                    Require(!Exists(path), "DeleteDirectory answered true, the entry stays");
                Require(!wasFile || (!removed && IsPlainFile(path)),
                        "DeleteDirectory took a file that it was handed");
            } else if (path.back() != L'/' && path.back() != L'\\' &&
                       path.compare(path.size() - 2, 2, L"/L") != 0 &&
                       path.compare(path.size() - 2, 2, L"\\L") != 0) {
                // Files for the delete walk to meet; never written through the link.
                std::error_code error;
                fs::create_directories(FsPath(path).parent_path(), error);
                std::ofstream(FsPath(path)) << "content";
            }
            layout.CheckOutside();
        }
    }
    Require(HeapOperators::LiveCount() == live, "host-heap blocks leaked");
    return 0;
}
