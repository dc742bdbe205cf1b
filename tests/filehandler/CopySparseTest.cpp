// DoFileCopy of a file with holes: the copy holds the same bytes and takes no more of the
// disk than the source, onto a new name and onto a target that is copied in place.
#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "filehandler/CopyFixture.h"
#include "filehandler/SparseFiles.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

class CopySparseTest : public CopyTest {};

TEST_F(CopySparseTest, TheCopyHoldsTheSameBytesInNoMoreOfTheDisk) {
    struct Row {
        const char* label;
        std::uint64_t length;
        std::vector<Extent> data;
    };
    const Row rows[] = {
        {"data at a few offsets, holes between and at the end",
         64 * kMiB,
         {{0, 64 * kKiB},
          {8 * kMiB, kMiB},
          {20 * kMiB + 4 * kKiB, 12 * kKiB},
          {40 * kMiB, 2 * kMiB}}},
        {"a hole at the start", 16 * kMiB, {{12 * kMiB, kMiB}, {15 * kMiB, kMiB}}},
        {"a hole only at the end", 8 * kMiB, {{0, kMiB}}},
        {"nothing but a hole", 4 * kMiB, {}},
        {"no hole at all", 3 * kMiB + 5, {{0, 3 * kMiB + 5}}},
    };
    // Onto a new name, and onto a target with a second name, which the copy fills in place.
    const wchar_t* const targets[] = {L"new", L"linked"};
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::wstring name = L"row" + std::to_wstring(index++);
        MakeDirs(name);
        WriteSparse(PathOf(name + L"/source"), row.length, row.data);
        WriteFile(name + L"/linked", std::string(300 * kKiB, 'o'));
        std::error_code error;
        fs::create_hard_link(PathOf(name + L"/linked"), PathOf(name + L"/second"), error);
        ASSERT_FALSE(error) << "cannot make a hard link: " << error.message();
        for (const wchar_t* target : targets) {
            SCOPED_TRACE(Show(std::wstring(target)));
            fs::path copy = PathOf(name + L"/" + target);
            ASSERT_TRUE(Copy(name + L"/source", name + L"/" + target));
            EXPECT_TRUE(SameContent(PathOf(name + L"/source"), copy)) << "the same bytes";
            // The runtime tells the allocation on POSIX only; and wine's copy fills holes.
            std::optional<std::uint64_t> source = AllocatedBytes(PathOf(name + L"/source"));
            std::optional<std::uint64_t> copied = AllocatedBytes(copy);
            if (source && copied) {
                EXPECT_LE(*copied, *source) << "no more of the disk than the source";
            }
        }
        EXPECT_TRUE(SameContent(PathOf(name + L"/second"), PathOf(name + L"/linked")));
    }
}

// A source with holes whose blocks still cover its length, as a file given room past its end
// has: the copy may fill the holes, and still takes no more of the disk than the source.
TEST_F(CopySparseTest, ASourceWithHolesAndRoomPastItsEndTakesNoMoreOfTheDisk) {
    WriteSparse(PathOf(L"source"), 4 * kMiB, {{kMiB, 64 * kKiB}, {3 * kMiB, 64 * kKiB}});
    if (!ReservePastEnd(PathOf(L"source"), 8 * kMiB))
        GTEST_SKIP() << "no room can be given past a file's end here";
    WriteFile(L"target", std::string(100, 'o'));
    for (const wchar_t* target : {L"new", L"target"}) {
        SCOPED_TRACE(Show(std::wstring(target)));
        ASSERT_TRUE(Copy(L"source", target));
        EXPECT_TRUE(SameContent(PathOf(L"source"), PathOf(target))) << "the same bytes";
        std::optional<std::uint64_t> source = AllocatedBytes(PathOf(L"source"));
        std::optional<std::uint64_t> copied = AllocatedBytes(PathOf(target));
        ASSERT_TRUE(source && copied);
        EXPECT_LE(*copied, *source) << "no more of the disk than the source";
    }
}

} // namespace
} // namespace zyltest
