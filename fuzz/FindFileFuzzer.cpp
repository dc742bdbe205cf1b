// FindFile with any name and flags against a fixed tree: search-path lists, a temp root and
// a current directory of its own. It only looks: the tree stays as it is.
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "FuzzSupport.h"
#include "ZYLDevices.h"
#include "ZYLFileHandler.h"
#include "ZYLObjects.h"
#include "zyl/platform/FileSystem.h"

namespace {
namespace fs = std::filesystem;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;
using namespace zylfuzz;

// Built once per process and shared by all inputs, which works because each input ends by
// comparing the tree with the snapshot.
struct Tree {
    fs::path top = ScratchBase() / "find";
    TreeSnapshot before;

    Tree() {
        WriteFile(top / "shaders" / "s.fx", "s");
        WriteFile(top / "shaders" / "sub" / "deep.fx", "deep");
        WriteFile(top / "shaders" / "日本.fx", "cjk");
        WriteFile(top / "include" / "i.h", "i");
        WriteFile(top / "images" / "a b.png", "png");
        WriteFile(top / "temp" / "t.tmp", "t");
        WriteFile(top / "cwd" / "c.txt", "c");
        fs::create_directories(top / "cwd" / "dir");
        std::error_code entered;
        // The current directory belongs to the whole process. Relative names resolve against "cwd"
        // from here on, so the harness enters it before the first search.
        fs::current_path(top / "cwd", entered);
        Require(!entered, "cannot enter the current directory");
        ZYL::Devices::Sys::SetApplicationTempDirectory(
            KString((top / "temp").wstring().append(L"/").c_str()));
        // Taken last, when the tree is complete; an entry made later would count as a change in
        // each input.
        before = Snapshot(top);
    }
};

bool HasWildcard(const std::wstring& text) {
    return text.find_first_of(L"*?") != std::wstring::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Tree tree;
    ByteReader bytes(data, size);
    int flags = bytes.Byte();
    if (flags & 0x80)
        flags = bytes.Int32(); // bits beyond the six are ignored
    std::uint8_t form = bytes.Byte();
    std::wstring name;
    // The remainders by 4, 7 and 11 combine freely: form 8 gives an absolute name with 5000
    // letters in it, form 3 a plain name that is then passed as null.
    if (form % 4 == 0)
        name = tree.top.wstring() + L"/"; // an absolute name inside the tree
    if (form % 7 == 1)
        name += std::wstring(5000, L'n');
    name += bytes.WideText(300);

    std::int64_t live = HeapOperators::LiveCount();
    {
        ZYL::Devices::ZYLFileHandler handler;
        // The three lists get a path without a final separator, one ending in a backslash and one
        // ending in a slash, so joining a name to each form is tried.
        handler.AddShaderPath(KString((tree.top / "shaders").wstring().c_str()));
        handler.AddShaderIncludePath(KString((tree.top.wstring() + L"\\include\\").c_str()));
        handler.AddImagePath(KString((tree.top / "images").wstring().append(L"/").c_str()));
        KString text(name.c_str());
        KString* found = handler.FindFile(form % 11 == 3 ? nullptr : &text, flags);
        bool absolute =
            name.size() >= 2 && (name[0] == L'/' || name[0] == L'\\' || name[1] == L':');
        if (form % 11 == 3 || name.empty())
            Require(!found, "FindFile found something for no name");
        // Only the low six bits select a location, so flags of 0x40 select none. An absolute name
        // is exempt, as it needs no search path.
        if (!absolute && !(flags & 0x3F))
            Require(!found, "FindFile searched a location that no flag selected");
        if (found) {
            Require(!found->IsEmpty(), "FindFile found an empty path");
            // A name with "*" or "?" may come back as a pattern, which need not name an entry, so
            // only plain names are looked up.
            if (!HasWildcard(name))
                Require(zyl::platform::GetAttributes(found->ToChars()) !=
                            zyl::platform::kNoAttributes,
                        "FindFile found a path that names nothing");
            // The caller owns the result. It must go before the count below, or it would show as a
            // leak.
            delete found;
        }
    }
    Require(HeapOperators::LiveCount() == live, "host-heap blocks leaked");
    Require(Snapshot(tree.top) == tree.before, "FindFile changed the tree");
    return 0;
}
