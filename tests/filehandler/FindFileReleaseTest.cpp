#include <gtest/gtest.h>

#include "ZYLFileHandler.h"
#include "filehandler/FindFileSupport.h"

namespace {

using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;
using zyltest::NativePath;
using zyltest::TakeResult;
namespace D = ZYL::Devices;

constexpr int kAllLocations = 0x3F;

// The executable directory, the temp root and the current directory are strings that the
// search owns; each stage releases its own before the next stage begins, found or not.
class FindFileReleaseTest : public zyltest::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        handler.exeDirectory = At(L"a/b/c/d/e/f/");
        handler.tempDirectory = At(L"temp/");
        handler.currentDirectory = At(L"current/");
        handler.AddShaderPath(KAt(L"shaders"));
        handler.AddShaderIncludePath(KAt(L"includes"));
        handler.AddImagePath(KAt(L"images"));
    }

    zyltest::PlacedHandler handler;
};

// Each call that begins a stage sees the live count that the first stage began with: what
// the stages before it obtained is gone by then. The last stage's string is gone when the
// search returns.
TEST_F(FindFileReleaseTest, EachStageReleasesItsDirectoryBeforeTheNextBegins) {
    KString name(L"x.fx");
    std::int64_t before = HeapOperators::LiveCount();
    EXPECT_EQ(handler.FindFile(&name, kAllLocations), nullptr);
    EXPECT_EQ(HeapOperators::LiveCount(), before);

    const char* order[] = {"ExeDirectory",   "ShaderPathCount", "ShaderIncludePathCount",
                           "ImagePathCount", "TempDirectory",   "CurrentDirectory"};
    ASSERT_EQ(handler.calls.size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(handler.calls[i].name, order[i]);
        EXPECT_EQ(handler.calls[i].liveBlocks, handler.calls[0].liveBlocks);
    }
}

struct ReleaseCase {
    const char* label;
    const wchar_t* file; // under the scratch directory; null: none
    const wchar_t* name;
    int flags;
    bool directoriesGiven;
};

// Every way through the search, by the host heap's live count: nothing stays behind but
// the result, which the caller releases.
TEST_F(FindFileReleaseTest, NoStringStaysBehindOnAnyPath) {
    const ReleaseCase cases[] = {
        {"found in the executable directory", L"a/b/c/x.fx", L"x.fx", kAllLocations, true},
        {"found in a shader path", L"shaders/x.fx", L"x.fx", kAllLocations, true},
        {"found in the temp root", L"temp/x.fx", L"x.fx", kAllLocations, true},
        {"found in the current directory", L"current/x.fx", L"x.fx", kAllLocations, true},
        {"found nowhere", nullptr, L"x.fx", kAllLocations, true},
        {"no directories given", L"current/x.fx", L"x.fx", kAllLocations, false},
        {"an absolute name", L"x.fx", nullptr, 0, true},
        {"an absolute name that is missing", nullptr, nullptr, kAllLocations, true},
        {"a wildcard", L"images/x.fx", L"*.fx", kAllLocations, true},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.file)
            WriteFile(c.file);
        handler.exeDirectory = At(L"a/b/c/d/e/f/");
        handler.tempDirectory = At(L"temp/");
        handler.currentDirectory = At(L"current/");
        if (!c.directoriesGiven)
            handler.exeDirectory = handler.tempDirectory = handler.currentDirectory = std::nullopt;
        KString name(c.name ? c.name : At(L"x.fx").c_str());
        std::int64_t before = HeapOperators::LiveCount();
        std::wstring found = TakeResult(handler.FindFile(&name, c.flags));
        EXPECT_EQ(HeapOperators::LiveCount(), before);
        EXPECT_EQ(found != L"(null)", c.file != nullptr && c.directoriesGiven)
            << "result " << zyltest::Show(found);
        if (c.file)
            std::filesystem::remove(At(c.file));
    }
}

} // namespace
