// The operation tables as a host binary calls them. A host is compiled against its own
// declaration of the interfaces, not against ours: nothing but the position of each slot
// joins the two. That host's declarations, written from the slot order alone, are the ones
// the msvc-ABI host test calls through (hostabi/HostViews.h); each row calls one slot
// through them on a real handler or stream from the module and checks that the operation of
// that name ran.
#include <gtest/gtest.h>

#include <string>

#include "ZYLFileHandler.h"
#include "hostabi/HostViews.h"
#include "support/Scratch.h"

// The host's view is a type that the module's objects never had, which is the whole point;
// the sanitizer's check of the dynamic type would stop every call made through it.
#if defined(__clang__) || defined(__GNUC__)
#define THROUGH_HOST_VIEW __attribute__((no_sanitize("vptr")))
#else
#define THROUGH_HOST_VIEW
#endif

namespace {

namespace host = hostview;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;

class HostTablesTest : public zyltest::ScratchTest {};

// What the rows share: the host's view of one handler and of the stream it hands out.
struct HostSide {
    host::IFileHandler* handler;
    host::IBinaryIOHandler* stream;
    KString streamPath;
    std::int64_t liveBeforeStream;
};

TEST_F(HostTablesTest, EachSlotLandsOnTheOperationOfItsName) {
    auto* module = new ZYL::Devices::ZYLFileHandler;
    ASSERT_NE(module, nullptr);
    // What a host holds: the object where it begins, read through the host's declaration.
    HostSide side{
        reinterpret_cast<host::IFileHandler*>(static_cast<ZYL::Devices::IFileHandler*>(module)),
        nullptr, KAt(L"stream.bin"), 0};
    const int liveHandlers = ZYL::Devices::ZYLFileHandler::NetObjectCount();

    // In call order: later rows build on what earlier ones did. Each count differs from the
    // others, so a call that lands on a neighbouring slot gives a wrong number.
    struct Row {
        const char* slot;
        std::int64_t (*call)(HostSide& side);
        std::int64_t expected;
    };
    const Row rows[] = {
        {"AddShaderPath, ShaderPathCount",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             side.handler->AddShaderPath(KString(L"s1/"));
             side.handler->AddShaderPath(KString(L"s2/"));
             return side.handler->ShaderPathCount();
         },
         2},
        {"AddShaderIncludePath, ShaderIncludePathCount",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             for (const wchar_t* path : {L"i1/", L"i2/", L"i3/"})
                 side.handler->AddShaderIncludePath(KString(path));
             return side.handler->ShaderIncludePathCount();
         },
         3},
        {"AddImagePath, ImagePathCount",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             for (const wchar_t* path : {L"m1/", L"m2/", L"m3/", L"m4/"})
                 side.handler->AddImagePath(KString(path));
             return side.handler->ImagePathCount();
         },
         4},
        {"ShaderPath",
         [](HostSide& side)
             THROUGH_HOST_VIEW -> std::int64_t { return side.handler->ShaderPath(1) == L"s2/"; },
         1},
        {"FragmentLibraryPath (write, read)",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             side.handler->FragmentLibraryPath(KString(L"fragments/"));
             return side.handler->FragmentLibraryPath() == L"fragments/";
         },
         1},
        {"CurObjectCount",
         [](HostSide& side)
             THROUGH_HOST_VIEW -> std::int64_t { return side.handler->CurObjectCount(); },
         liveHandlers},
        {"Clone, in the second table",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             host::IClone* view = side.handler;
             return view->Clone() == view;
         },
         1},
        {"NewBinaryIOHandler",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             side.liveBeforeStream = HeapOperators::LiveCount();
             side.stream = side.handler->NewBinaryIOHandler(side.streamPath, false);
             return side.stream != nullptr;
         },
         1},
        {"WriteBytes",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             return side.stream ? side.stream->WriteBytes("abcdefg", 7) : -1;
         },
         7},
        {"Size",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             return side.stream ? static_cast<std::int64_t>(side.stream->Size()) : -1;
         },
         7},
        {"Seek, then ReadBytes",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             char bytes[16] = {};
             if (!side.stream || side.stream->Seek(2) != 0)
                 return -1;
             return side.stream->ReadBytes(bytes, static_cast<int>(sizeof bytes)) == 5 ? bytes[0]
                                                                                       : -2;
         },
         'c'},
        {"Close, then Size",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             if (!side.stream)
                 return -1;
             side.stream->Close();
             return side.stream->Size();
         },
         0xFFFFFFFF},
        // The deleting destructor destroys the stream and gives its memory back.
        {"destructor of a stream",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             delete side.stream;
             side.stream = nullptr;
             return HeapOperators::LiveCount() - side.liveBeforeStream;
         },
         0},
        {"Delete of the handler",
         [](HostSide& side) THROUGH_HOST_VIEW -> std::int64_t {
             side.handler->Delete();
             return ZYL::Devices::ZYLFileHandler::NetObjectCount();
         },
         liveHandlers - 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.call(side), row.expected) << row.slot;
    EXPECT_FALSE(Exists(L"stream.bin")); // the temporary stream's file went with it
}

} // namespace
