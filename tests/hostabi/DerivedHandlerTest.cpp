// A host that derives its own handler from ZYLFileHandler, built as hosts build: with
// run-time type information, without it (-fno-rtti, /GR-), and, in Microsoft's ABI, with it
// after asking a type for its name, which fills the name that Microsoft's type descriptors
// keep. The handler's overrides count their calls; the delete, the search, the sweep and
// the release of temporary storage must reach every one of them, and no operation may throw
// or fail for want of type information. The program links the module as such a host does
// and uses nothing of the module's but its headers and its exports.
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "HostStrings.h"
#include "Runner.h"
#include "ZYLFileHandler.h"
#include "zyl/platform/FileTimes.h"
#include "zyl/platform/TempStorage.h"

#ifdef ZYL_HOST_ASKS_TYPE_NAMES
#include <typeinfo>

// What a host's type_info::name() calls in Microsoft's runtime: it fills the descriptor's
// cached name. Declared as that runtime's header declares it.
struct __type_info_node {
    void* _MemPtr;
    __type_info_node* _Next;
};
extern "C" __declspec(dllimport) const
    char* __cdecl __std_type_info_name(void* data, __type_info_node* root);
#endif

// The variant's name, as wide text: each variant works in a scratch directory of its own.
#define ZYL_WIDE_NAME(name) ZYL_WIDE_TEXT(name)
#define ZYL_WIDE_TEXT(name) L## #name

namespace {

using hostabi::Case;
using hostabi::EndsWith;
using hostabi::Owned;
using ZYL::Devices::IFileHandler;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::IClone;
using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;
using ZYL::Objects::ObjModel;

KString gScratch; // absolute, ends with "/"

// Counts the calls of the operations that other operations build on, and passes each on.
// The temp root and the current directory are the scratch directory's, so that the search
// and temporary storage stay inside it.
class CountingHandler : public ZYLFileHandler {
public:
    bool DelFile(const KString& path) override {
        ++delFiles;
        return ZYLFileHandler::DelFile(path);
    }
    bool DeleteDirectory(const KString& path) override {
        ++deleteDirectories;
        return ZYLFileHandler::DeleteDirectory(path);
    }
    void FindFiles(const KString& directory, ListOfStrings& names, bool directories) override {
        ++findFiles;
        ZYLFileHandler::FindFiles(directory, names, directories);
    }
    KString* CurrentDirectory() override {
        ++currentDirectories;
        return new KString(gScratch + L"current/");
    }
    KString* TempDirectory() override {
        ++tempDirectories;
        return new KString(gScratch + L"temp/");
    }

    int delFiles = 0;
    int deleteDirectories = 0;
    int findFiles = 0;
    int currentDirectories = 0;
    int tempDirectories = 0;
};

ZYL::Objects::UString* FileHandlerName() {
    return ZYL::Objects::Intern(L"FileHandler");
}

// Files are written through a plain handler's stream: the host has no other portable way.
bool WriteFile(const KString& path, const char* text) {
    ZYLFileHandler files;
    KString name(path);
    ZYL::Devices::IBinaryIOHandler* stream = files.NewBinaryIOHandler(name, true);
    if (!stream)
        return false;
    int length = static_cast<int>(std::strlen(text));
    bool written = stream->WriteBytes(text, length) == length;
    stream->Delete();
    return written;
}

// Whether the directory lists a file of that name.
bool HoldsFile(const KString& directory, const wchar_t* name) {
    ZYLFileHandler files;
    ListOfStrings names;
    files.FindFiles(directory, names, false);
    for (int i = 0; i < names.Count(); ++i)
        if (names[i] == name)
            return true;
    return false;
}

// The name after the last separator of either kind.
const wchar_t* LastName(const KString& path) {
    const wchar_t* text = path.ToChars();
    const wchar_t* name = text;
    for (const wchar_t* unit = text; *unit; ++unit)
        if (*unit == L'/' || *unit == L'\\')
            name = unit + 1;
    return name;
}

bool IsDirectory(const KString& path) {
    ZYLFileHandler files;
    KString copy(path);
    return files.IsDirectory(&copy);
}

bool MakeDirectory(const KString& path) {
    ZYLFileHandler files;
    KString copy(path);
    return files.MakeDirectory(&copy);
}

#ifdef ZYL_HOST_ASKS_TYPE_NAMES
__type_info_node gTypeNames{nullptr, nullptr};

// typeid(object).name() as Microsoft's runtime answers it: the descriptor's data follows
// its table pointer.
const char* AskTypeName(const std::type_info& type) {
    auto* descriptor = reinterpret_cast<char*>(const_cast<std::type_info*>(&type));
    return __std_type_info_name(descriptor + sizeof(void*), &gTypeNames);
}
#endif

// Before any case: a host that asks for type names does so for its derived handler, as a
// log line of the host would.
bool Prepare() {
    ZYLFileHandler files;
    Owned current(files.CurrentDirectory());
    CHECK(current.text);
    gScratch = *current.text + L"derived-" ZYL_WIDE_NAME(ZYL_HOST_VARIANT) L"/";
    if (IsDirectory(gScratch))
        CHECK(files.DeleteDirectory(gScratch));
    CHECK(MakeDirectory(gScratch + L"current/") && MakeDirectory(gScratch + L"temp/"));
    CHECK(WriteFile(gScratch + L"sentinel.txt", "whole"));
#ifdef ZYL_HOST_ASKS_TYPE_NAMES
    // Of the derived class only, through a reference: the descriptor that the object's table
    // names now has its name filled, the base class's in the module has not.
    CountingHandler derived;
    ZYLFileHandler& derivedView = derived;
    const char* derivedName = AskTypeName(typeid(derivedView));
    CHECK(derivedName && std::strstr(derivedName, "CountingHandler"));
#endif
    return true;
}

bool DeleteDirectoryReachesEveryOverride() {
    KString tree = gScratch + L"tree/";
    CHECK(MakeDirectory(tree + L"sub/deeper/"));
    CHECK(WriteFile(tree + L"a.txt", "a") && WriteFile(tree + L"sub/b.txt", "b") &&
          WriteFile(tree + L"sub/deeper/c.txt", "c"));
    CountingHandler handler;
    CHECK(handler.DeleteDirectory(tree));
    // Five entries below the tree: three files and two directories, each through the
    // handler's own operation; the tree itself is the first call.
    CHECK(handler.delFiles == 3 && handler.deleteDirectories == 3);
    CHECK(!IsDirectory(tree) && HoldsFile(gScratch, L"sentinel.txt"));
    return true;
}

bool TheBaseHandlerDeletesAlike() {
    KString tree = gScratch + L"plain/";
    CHECK(MakeDirectory(tree + L"sub/"));
    CHECK(WriteFile(tree + L"sub/b.txt", "b"));
    ZYLFileHandler handler;
    CHECK(handler.DeleteDirectory(tree));
    CHECK(!IsDirectory(tree) && HoldsFile(gScratch, L"sentinel.txt"));
    return true;
}

bool FindFileAsksTheOverriddenDirectory() {
    CHECK(WriteFile(gScratch + L"current/found.fx", "shader"));
    CountingHandler handler;
    KString name(L"found.fx"), missing(L"missing.fx");
    Owned found(handler.FindFile(&name, ZYL::Devices::FindInCurrentDirectory));
    CHECK(handler.currentDirectories == 1);
    Owned none(handler.FindFile(&missing, ZYL::Devices::FindInCurrentDirectory));
    CHECK(handler.currentDirectories == 2);
    CHECK(found.text && EndsWith(*found.text, L"found.fx") && !none.text);
    return true;
}

// The host registers its own handler under "FileHandler", as a host that replaces the
// module's does: temporary storage then asks it, found without type information.
bool TheFactoryFindsTheHostsHandler() {
    auto* handler = new CountingHandler;
    CHECK(handler);
    CHECK(ObjModel::Factory()->AddObject(FileHandlerName(), static_cast<IClone*>(handler)));
    bool found = Sys::FileHandler() == static_cast<IFileHandler*>(handler);
    CHECK(ObjModel::Factory()->RemoveObject(FileHandlerName())); // deletes the handler
    CHECK(found);
    CHECK(!Sys::FileHandler());
    return true;
}

// An abandoned activated directory: no marker, last written long ago.
bool MakeAbandoned(const KString& directory) {
    if (!MakeDirectory(directory) || !WriteFile(directory + L"left.tmp", "left"))
        return false;
    KString bare = directory.Left(directory.GetLen() - 1);
    return zyl::platform::SetLastWriteTime(bare.ToChars(),
                                           zyl::platform::CalendarTimeSeconds() - 3600);
}

bool TheSweepAndClearAskTheRegisteredHandler() {
    KString abandoned = gScratch + L"temp/zyl/4242/";
    CHECK(MakeAbandoned(abandoned));
    auto* handler = new CountingHandler;
    CHECK(handler);
    CHECK(ObjModel::Factory()->AddObject(FileHandlerName(), static_cast<IClone*>(handler)));
    handler->ClearTempDirectory();
    bool rootAsked = handler->tempDirectories >= 1;
    bool swept = !IsDirectory(abandoned);

    Owned active(handler->GetActivatedTempDir());
    KString file;
    bool made =
        active.text && handler->TempFileName(file) && HoldsFile(*active.text, LastName(file));
    int deletesBefore = handler->deleteDirectories;
    handler->Clear();
    // One call for the activated directory, which holds no subdirectory.
    bool cleared = handler->deleteDirectories == deletesBefore + 1;
    bool fileGone = made && !HoldsFile(*active.text, LastName(file));
    CHECK(ObjModel::Factory()->RemoveObject(FileHandlerName()));
    CHECK(rootAsked && swept);
    CHECK(made && cleared && fileGone);
    CHECK(HoldsFile(gScratch, L"sentinel.txt"));
    return true;
}

// What the factory holds under the name need not be a file handler.
bool AForeignEntryIsNoHandler() {
    class Foreign : public IClone, public ZYL::Objects::HeapOperators {
    public:
        IClone* Clone() override { return this; }
    };
    CHECK(ObjModel::Factory()->AddObject(FileHandlerName(), new Foreign));
    bool none = Sys::FileHandler() == nullptr;
    CHECK(ObjModel::Factory()->RemoveObject(FileHandlerName()));
    CHECK(none);
    return true;
}

bool CleanUp() {
    CHECK(HoldsFile(gScratch, L"sentinel.txt"));
    ZYLFileHandler files;
    CHECK(files.DeleteDirectory(gScratch));
    gScratch = KString();
    return true;
}

const Case kCases[] = {
    {"the scratch directory (and the type names, when the host asks)", Prepare},
    {"DeleteDirectory reaches every override of a derived handler",
     DeleteDirectoryReachesEveryOverride},
    {"the base handler deletes a tree alike", TheBaseHandlerDeletesAlike},
    {"FindFile asks the overridden CurrentDirectory", FindFileAsksTheOverriddenDirectory},
    {"the factory finds the host's handler, not a foreign entry", TheFactoryFindsTheHostsHandler},
    {"a foreign entry under the name is no handler", AForeignEntryIsNoHandler},
    {"the sweep and Clear ask the registered derived handler",
     TheSweepAndClearAskTheRegisteredHandler},
    {"the scratch directory goes", CleanUp},
};

} // namespace

#ifdef ZYL_UNDER_VPTR_CHECK
constexpr bool kUnderVptrCheck = true;
#else
constexpr bool kUnderVptrCheck = false;
#endif

int main() {
    if (kUnderVptrCheck) {
        std::printf("SKIPPED: UBSan's vptr check cannot check a class without type information\n");
        return 0;
    }
    return hostabi::RunCases(kCases);
}
