// The operation tables as a host binary calls them. A host is compiled against its own
// declaration of the interfaces, not against ours: nothing but the position of each slot
// joins the two. The declarations below are that host's, written from the slot order alone;
// each row calls one slot through them on a real handler or stream from the module and
// checks that the operation of that name ran.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ZYLFileHandler.h"
#include "support/Scratch.h"

// The host's view is a type that the module's objects never had, which is the whole point;
// the sanitizer's check of the dynamic type would stop every call made through it.
#if defined(__clang__) || defined(__GNUC__)
#define THROUGH_HOST_VIEW __attribute__((no_sanitize("vptr")))
#else
#define THROUGH_HOST_VIEW
#endif

// Outside the unnamed namespace: with the hierarchy closed to this file the compiler sees
// that no class implements these functions and its analysis of the calls goes astray (g++
// warns of uninitialised values that are not there).
namespace zyltest::host {

using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;

// The host's declarations. Argument and result types are the object model's (strings and
// lists are not what is under test); only the order of the virtual functions matters.
//
// Each destructor is a real virtual destructor, so that it takes the slots that this
// compiler's ABI gives one: two under the Itanium ABI that g++, clang and mingw-w64 follow
// (the complete-object destructor, then the deleting destructor that a delete-expression
// calls), one under Microsoft's (the deleting destructor). A host built to the same ABI as
// the module counts them the same way, and Delete follows them.
class IDelete {
public:
    virtual ~IDelete() = default;
    virtual void Delete() = 0;
};

class IClone {
public:
    virtual ~IClone() = default;
    virtual IClone* Clone() = 0;
};

class IBinaryIOHandler : public IDelete {
public:
    virtual int ReadBytes(void* buffer, int count) = 0;
    virtual int WriteBytes(const void* data, int count) = 0;
    virtual int Seek(int offset) = 0;
    virtual void Close() = 0;
    virtual std::uint32_t Size() = 0;
};

class IFileHandler : public IDelete, public IClone {
public:
    virtual KString* FindFile(const KString* name, int flags) = 0;
    virtual KString* ExeDirectory() = 0;
    virtual KString* TempDirectory() = 0;
    virtual void ClearTempDirectory() = 0;
    virtual KString* CurrentDirectory() = 0;
    virtual bool IsDirectory(KString* path) = 0;
    virtual bool MakeDirectory(KString* path) = 0;
    virtual KString FragmentLibraryPath() = 0;
    virtual void FragmentLibraryPath(const KString& path) = 0;
    virtual const KString& ShaderPath(int index) const = 0;
    virtual void AddShaderPath(const KString& path) = 0;
    virtual void RemoveShaderPath(int index) = 0;
    virtual int ShaderPathCount() = 0;
    virtual const KString& ShaderIncludePath(int index) const = 0;
    virtual void AddShaderIncludePath(const KString& path) = 0;
    virtual void RemoveShaderIncludePath(int index) = 0;
    virtual int ShaderIncludePathCount() = 0;
    virtual const KString& ImagePath(int index) const = 0;
    virtual void AddImagePath(const KString& path) = 0;
    virtual void RemoveImagePath(int index) = 0;
    virtual int ImagePathCount() = 0;
    virtual bool DeleteDirectory(const KString& path) = 0;
    virtual bool DelFile(const KString& path) = 0;
    virtual bool TempFileName(KString& name) = 0;
    virtual IBinaryIOHandler* NewBinaryIOHandler(KString& path, bool keep) = 0;
    virtual bool DoFileCopy(const KString& source, const KString& target) = 0;
    virtual void FindFiles(const KString& directory, ListOfStrings& names, bool directories) = 0;
    virtual KString* GetActivatedTempDir() = 0;
    virtual void RegisterTempFile(const KString& path) = 0;
    virtual void UnregisterTempFile(const KString& path) = 0;
    virtual void Clear() = 0;
    virtual int CurObjectCount() const = 0;
};

} // namespace zyltest::host

namespace {

namespace host = zyltest::host;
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
