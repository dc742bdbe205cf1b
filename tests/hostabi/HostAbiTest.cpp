// A host of the msvc-ABI build: it loads the module as a host does (LoadLibrary, then
// ZYLInitialize, then the factory of ZYLObjects.dll), and calls every operation of the
// exported class and of the stream through its own declaration of the tables (HostViews.h),
// with each result checked. The GoogleTest suite proves the behaviour on the other builds;
// this program proves that a host speaking Microsoft's ABI reaches that behaviour.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <utility>

#include "HostStrings.h"
#include "HostViews.h"
#include "Runner.h"

// The loader calls of kernel32 that a host needs, and the thread calls of the static-guard
// case, declared as a host would declare them.
extern "C" {
__declspec(dllimport) void* __stdcall LoadLibraryW(const wchar_t* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
__declspec(dllimport) void* __stdcall CreateThread(void* attributes, std::size_t stackSize,
                                                   unsigned long(__stdcall* start)(void*),
                                                   void* argument, unsigned long flags,
                                                   unsigned long* id);
__declspec(dllimport) unsigned long __stdcall WaitForSingleObject(void* handle,
                                                                  unsigned long milliseconds);
__declspec(dllimport) int __stdcall CloseHandle(void* handle);
}

namespace {

using hostabi::Case;
using hostabi::EndsWith;
using hostabi::Owned;
using hostview::IBinaryIOHandler;
using hostview::IClone;
using hostview::IFileHandler;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;
using ZYL::Objects::ObjModel;

void* gModule = nullptr;
IFileHandler* gHandler = nullptr;
KString gScratch; // absolute, ends with "/"

// The members of the exported class that no table holds, by their decorated names.
constexpr const char* kDefaultConstructor = "??0ZYLFileHandler@Devices@ZYL@@QEAA@XZ";
constexpr const char* kCopyConstructor = "??0ZYLFileHandler@Devices@ZYL@@QEAA@AEBV012@@Z";
constexpr const char* kCopyAssignment = "??4ZYLFileHandler@Devices@ZYL@@QEAAAEAV012@AEBV012@@Z";
constexpr const char* kNetObjectCount = "?NetObjectCount@ZYLFileHandler@Devices@ZYL@@SAHXZ";
constexpr const char* kLiveCountData = "?mNetObjectCount@ZYLFileHandler@Devices@ZYL@@0HA";
// Room for one handler built through the exported constructor. A host's header gives the
// exact size; more does no harm, since the class's operator delete takes back any block of
// the host heap.
constexpr std::size_t kHandlerRoom = 1024;

template <typename Function> Function Export(const char* name) {
    return reinterpret_cast<Function>(GetProcAddress(gModule, name));
}

int NetObjectCount() {
    auto count = Export<int (*)()>(kNetObjectCount);
    return count ? count() : -1;
}

KString InScratch(const wchar_t* name) {
    return gScratch + name;
}

bool WriteText(const KString& path, const char* text) {
    std::FILE* file = _wfopen(path.ToChars(), L"wb");
    if (!file)
        return false;
    bool written = std::fputs(text, file) >= 0;
    return std::fclose(file) == 0 && written;
}

bool HasText(const KString& path, const char* expected) {
    std::FILE* file = _wfopen(path.ToChars(), L"rb");
    if (!file)
        return false;
    char buffer[256] = {};
    std::size_t read = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    return read == std::strlen(expected) && std::memcmp(buffer, expected, read) == 0;
}

bool Exists(const KString& path) {
    std::FILE* file = _wfopen(path.ToChars(), L"rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

bool ListHolds(const ListOfStrings& names, const wchar_t* name) {
    for (int i = 0; i < names.mCount; ++i)
        if (names.mData[i] == name)
            return true;
    return false;
}

// Whether the handler's listing of the scratch directory names the file.
bool ListedInScratch(const wchar_t* name) {
    ListOfStrings names;
    gHandler->FindFiles(gScratch, names, false);
    return ListHolds(names, name);
}

bool LoadAndRegister() {
    gModule = LoadLibraryW(L"ZYLFileHandler.dll");
    CHECK(gModule);
    // The DLL's entry ran its static constructors: the version check was built at load.
    CHECK(ZYL::Objects::DLLVersionCheck::Count() >= 1);
    int major = 0, minor = 0, build = 0, revision = 0;
    ZYL::Objects::DLLVersionCheck::LastVersion(major, minor, build, revision);
    CHECK(major == 8 && minor == 1 && build == 401 && revision == 0);

    auto initialize = Export<bool (*)()>("ZYLInitialize");
    CHECK(initialize && GetProcAddress(gModule, "ZYLShutdown"));
    CHECK(initialize());
    ZYL::Objects::IClone* object =
        ObjModel::Factory()->Object(ZYL::Objects::Intern(L"FileHandler"));
    CHECK(object);
    // The factory holds the IClone view; the IFileHandler view begins the object, before it.
    auto* cloneView = reinterpret_cast<IClone*>(object);
    gHandler = static_cast<IFileHandler*>(cloneView);
    CHECK(cloneView->Clone() == cloneView); // the registered handler hands out itself
    CHECK(gHandler->CurObjectCount() == 1 && NetObjectCount() == 1);

    Owned current(gHandler->CurrentDirectory());
    CHECK(current.text && EndsWith(*current.text, L"/"));
    gScratch = *current.text + L"hostabi-scratch/";
    if (gHandler->IsDirectory(&gScratch))
        CHECK(gHandler->DeleteDirectory(gScratch));
    CHECK(gHandler->MakeDirectory(&gScratch) && gHandler->IsDirectory(&gScratch));
    return true;
}

bool ConstructorsDestructorAndDeleteKeepTheLiveCount() {
    CHECK(gHandler);
    auto construct = Export<void* (*)(void*)>(kDefaultConstructor);
    auto copy = Export<void* (*)(void*, const void*)>(kCopyConstructor);
    auto assign = Export<void* (*)(void*, const void*)>(kCopyAssignment);
    auto* liveCount = Export<int*>(kLiveCountData);
    CHECK(construct && copy && assign && liveCount);
    std::int64_t blocks = HeapOperators::LiveCount();
    int objects = NetObjectCount();

    void* first = HeapOperators::operator new(kHandlerRoom);
    void* second = HeapOperators::operator new(kHandlerRoom);
    void* third = HeapOperators::operator new(kHandlerRoom);
    CHECK(first && second && third);
    CHECK(construct(first) == first);
    auto* original = static_cast<IFileHandler*>(first);
    CHECK(NetObjectCount() == objects + 1 && *liveCount == objects + 1);
    original->AddShaderPath(L"shaders/");

    CHECK(copy(second, first) == second);
    auto* copied = static_cast<IFileHandler*>(second);
    CHECK(copied->CurObjectCount() == objects + 2);
    CHECK(copied->ShaderPathCount() == 1 && copied->ShaderPath(0) == L"shaders/");
    original->AddImagePath(L"images/");
    CHECK(assign(second, first) == second);
    CHECK(copied->ImagePathCount() == 1 && copied->ImagePath(0) == L"images/");
    CHECK(construct(third) == third);
    CHECK(NetObjectCount() == objects + 3);

    delete original; // the primary table's destructor slot, told to free
    CHECK(NetObjectCount() == objects + 2);
    copied->Delete();
    CHECK(NetObjectCount() == objects + 1);
    auto* cloneView = static_cast<IClone*>(static_cast<IFileHandler*>(third));
    cloneView->~IClone(); // the IClone table's destructor slot, told not to free
    CHECK(NetObjectCount() == objects && gHandler->CurObjectCount() == objects);
    CHECK(HeapOperators::LiveCount() == blocks + 1);
    HeapOperators::operator delete(third);
    CHECK(HeapOperators::LiveCount() == blocks);
    return true;
}

struct PathList {
    const wchar_t* name;
    void (IFileHandler::*add)(const KString&);
    const KString& (IFileHandler::*entry)(int) const;
    void (IFileHandler::*remove)(int);
    int (IFileHandler::*count)();
};

bool SearchPathListsAddReadCountRemove() {
    CHECK(gHandler);
    const PathList lists[] = {
        {L"shader", &IFileHandler::AddShaderPath, &IFileHandler::ShaderPath,
         &IFileHandler::RemoveShaderPath, &IFileHandler::ShaderPathCount},
        {L"include", &IFileHandler::AddShaderIncludePath, &IFileHandler::ShaderIncludePath,
         &IFileHandler::RemoveShaderIncludePath, &IFileHandler::ShaderIncludePathCount},
        {L"image", &IFileHandler::AddImagePath, &IFileHandler::ImagePath,
         &IFileHandler::RemoveImagePath, &IFileHandler::ImagePathCount},
    };
    for (const PathList& list : lists) {
        IFileHandler& files = *gHandler;
        int before = (files.*list.count)();
        KString first = KString(L"first-") + list.name + L"/";
        KString second = KString(L"second-") + list.name + L"\\";
        (files.*list.add)(first);
        (files.*list.add)(second);
        CHECK((files.*list.count)() == before + 2);
        CHECK((files.*list.entry)(before) == first && (files.*list.entry)(before + 1) == second);
        (files.*list.remove)(before);
        CHECK((files.*list.count)() == before + 1 && (files.*list.entry)(before) == second);
        (files.*list.remove)(before);
        CHECK((files.*list.count)() == before);
    }
    return true;
}

bool FragmentLibraryPathReadsBackByValue() {
    CHECK(gHandler);
    gHandler->FragmentLibraryPath(KString(L"fragments/library.frag"));
    std::int64_t blocks = HeapOperators::LiveCount();
    {
        KString read = gHandler->FragmentLibraryPath();
        CHECK(read == L"fragments/library.frag");
    }
    CHECK(HeapOperators::LiveCount() == blocks);
    gHandler->FragmentLibraryPath(KString());
    CHECK(gHandler->FragmentLibraryPath().IsEmpty());
    return true;
}

bool FindFileSearchesTheShaderPaths() {
    CHECK(gHandler);
    CHECK(WriteText(InScratch(L"found.fx"), "shader"));
    gHandler->AddShaderPath(gScratch);
    KString name(L"found.fx"), missing(L"missing.fx");
    Owned found(gHandler->FindFile(&name, hostview::FindInShaderPaths));
    Owned none(gHandler->FindFile(&missing, hostview::FindInShaderPaths));
    gHandler->RemoveShaderPath(gHandler->ShaderPathCount() - 1);
    CHECK(found.text && EndsWith(*found.text, L"found.fx") && HasText(*found.text, "shader"));
    CHECK(!none.text);
    return true;
}

bool WellKnownDirectoriesAndMakeDirectory() {
    CHECK(gHandler);
    Owned exe(gHandler->ExeDirectory());
    CHECK(exe.text && EndsWith(*exe.text, L"/") && Exists(*exe.text + L"ZYLFileHandler.dll"));
    Owned current(gHandler->CurrentDirectory());
    CHECK(current.text && gHandler->IsDirectory(current.text));
    Owned temp(gHandler->TempDirectory());
    CHECK(temp.text && !temp.text->IsEmpty() && gHandler->IsDirectory(temp.text));

    KString file = InScratch(L"plain.txt");
    CHECK(WriteText(file, "plain"));
    CHECK(!gHandler->IsDirectory(&file));
    KString deep = InScratch(L"made/deeper/");
    CHECK(gHandler->MakeDirectory(&deep) && gHandler->IsDirectory(&deep));
    return true;
}

bool DeleteDirectoryLeavesTheSentinelWhole() {
    CHECK(gHandler);
    KString tree = InScratch(L"tree/"), inner = InScratch(L"tree/inner/");
    KString sentinel = InScratch(L"sentinel.txt");
    CHECK(gHandler->MakeDirectory(&inner));
    CHECK(WriteText(InScratch(L"tree/a.txt"), "a") &&
          WriteText(InScratch(L"tree/inner/b.txt"), "b"));
    CHECK(WriteText(sentinel, "whole"));
    CHECK(gHandler->DeleteDirectory(tree));
    CHECK(!gHandler->IsDirectory(&tree) && !Exists(InScratch(L"tree/a.txt")));
    CHECK(HasText(sentinel, "whole"));
    return true;
}

bool DoFileCopyAndDelFile() {
    CHECK(gHandler);
    KString source = InScratch(L"source.txt"), target = InScratch(L"target.txt");
    CHECK(WriteText(source, "copied bytes"));
    CHECK(gHandler->DoFileCopy(source, target) && HasText(target, "copied bytes"));
    CHECK(gHandler->DelFile(target) && !Exists(target));
    CHECK(!gHandler->DelFile(target));
    CHECK(HasText(source, "copied bytes"));
    return true;
}

bool FindFilesListsFilesOrDirectories() {
    CHECK(gHandler);
    KString directory = InScratch(L"listed"), sub = InScratch(L"listed/sub/");
    CHECK(gHandler->MakeDirectory(&sub));
    CHECK(WriteText(InScratch(L"listed/one.txt"), "1") &&
          WriteText(InScratch(L"listed/two.txt"), "2"));
    ListOfStrings files, directories;
    gHandler->FindFiles(directory, files, false);
    gHandler->FindFiles(directory, directories, true);
    CHECK(files.Count() == 2 && ListHolds(files, L"one.txt") && ListHolds(files, L"two.txt"));
    CHECK(ListHolds(directories, L"sub") && !ListHolds(directories, L"one.txt"));
    return true;
}

bool ActivationTempFileNameAndClear() {
    CHECK(gHandler);
    Owned active(gHandler->GetActivatedTempDir());
    CHECK(active.text && gHandler->IsDirectory(active.text));
    KString name;
    CHECK(gHandler->TempFileName(name));
    CHECK(name.GetLen() > active.text->GetLen() &&
          name.Left(active.text->GetLen()) == *active.text);
    CHECK(Exists(name));
    gHandler->ClearTempDirectory(); // the live activated directory is no one's to sweep
    CHECK(gHandler->IsDirectory(active.text) && Exists(name));

    KString registered = InScratch(L"registered.tmp"), released = InScratch(L"released.tmp");
    CHECK(WriteText(registered, "r") && WriteText(released, "u"));
    gHandler->RegisterTempFile(registered);
    gHandler->RegisterTempFile(released);
    gHandler->UnregisterTempFile(released);
    gHandler->Clear();
    CHECK(!Exists(registered) && HasText(released, "u"));
    // The directory's files go with it; the directory itself stays on Windows while the
    // open marker file holds it, until the handler closes the marker or a later sweep.
    CHECK(!Exists(name));
    return true;
}

bool StreamWrittenSoughtReadAndSized() {
    CHECK(gHandler);
    KString kept = InScratch(L"stream.bin"), temporary = InScratch(L"stream.tmp");
    std::int64_t blocks = HeapOperators::LiveCount();
    IBinaryIOHandler* stream = gHandler->NewBinaryIOHandler(kept, true);
    CHECK(stream);
    CHECK(stream->WriteBytes("0123456789", 10) == 10 && stream->Size() == 10);
    char buffer[16] = {};
    CHECK(stream->Seek(6) == 0 && stream->ReadBytes(buffer, 4) == 4);
    CHECK(std::memcmp(buffer, "6789", 4) == 0);
    CHECK(stream->Seek(2) == 0 && stream->ReadBytes(buffer, 16) == 8);
    CHECK(std::memcmp(buffer, "23456789", 8) == 0);
    stream->Close();
    CHECK(stream->Size() == 0xFFFFFFFFu && stream->ReadBytes(buffer, 4) == 0);
    stream->Delete();
    CHECK(HeapOperators::LiveCount() == blocks);
    CHECK(HasText(kept, "0123456789"));

    // A temporary stream goes with its file when the destructor slot frees it. The file is
    // looked for in the listing: Windows lets no one else open it while it is open for
    // delete on close.
    stream = gHandler->NewBinaryIOHandler(temporary, false);
    CHECK(stream);
    bool written = stream->WriteBytes("abc", 3) == 3;
    bool listedWhileOpen = ListedInScratch(L"stream.tmp");
    delete stream;
    CHECK(written && listedWhileOpen && !ListedInScratch(L"stream.tmp"));
    CHECK(HeapOperators::LiveCount() == blocks);
    return true;
}

bool ShutdownUnregistersTheHandler() {
    CHECK(gHandler);
    if (gHandler->IsDirectory(&gScratch))
        CHECK(gHandler->DeleteDirectory(gScratch));
    auto shutdown = Export<bool (*)()>("ZYLShutdown");
    CHECK(shutdown && shutdown());
    gHandler = nullptr;
    CHECK(!ObjModel::Factory()->Object(ZYL::Objects::Intern(L"FileHandler")));
    CHECK(NetObjectCount() == 0);
    CHECK(FreeLibrary(gModule));
    return true;
}

// A frame of many pages: the compiler probes it page by page through __chkstk, which this
// build supplies itself. Not inlined, so that the frame is this function's own.
__declspec(noinline) bool LargeFrameRuns(int seed) {
    char frame[64 * 1024];
    std::memset(frame, seed, sizeof frame);
    volatile std::size_t last = sizeof frame - 1; // read at run time: the frame stays whole
    return frame[0] == seed && frame[last] == seed;
}

bool AFrameOfManyPagesRuns() {
    CHECK(LargeFrameRuns(7));
    return true;
}

// Function-local statics under a real race: in each round several threads are let go at
// once at a static that none has built yet. Its constructor dawdles so that the others
// arrive while it runs; each must wait and then see the one built object.
constexpr int kGuardRounds = 24, kGuardThreads = 8;
std::atomic<int> gBuilds[kGuardRounds];
std::atomic<bool> gGo{false};

struct Built {
    int value;
    explicit Built(int round) : value(round + 1000) {
        gBuilds[round].fetch_add(1);
        for (volatile int spin = 0; spin < 200000; ++spin) {
        }
    }
};

template <int Round> const Built& StaticOfRound() {
    static const Built built(Round);
    return built;
}

using StaticGetter = const Built& (*)();
template <int... Rounds> constexpr StaticGetter kGetters[] = {&StaticOfRound<Rounds>...};
template <int... Rounds>
constexpr const StaticGetter* GettersOf(std::integer_sequence<int, Rounds...>) {
    return kGetters<Rounds...>;
}
const StaticGetter* const kRoundGetters =
    GettersOf(std::make_integer_sequence<int, kGuardRounds>());

struct Racer {
    StaticGetter get;
    const Built* seen;
};

unsigned long __stdcall Race(void* argument) {
    auto* racer = static_cast<Racer*>(argument);
    while (!gGo.load())
        ;
    racer->seen = &racer->get();
    return 0;
}

bool StaticsAreBuiltOnceUnderARace() {
    for (int round = 0; round < kGuardRounds; ++round) {
        Racer racers[kGuardThreads];
        void* threads[kGuardThreads] = {};
        gGo.store(false);
        for (int i = 0; i < kGuardThreads; ++i) {
            racers[i] = {kRoundGetters[round], nullptr};
            threads[i] = CreateThread(nullptr, 0, Race, &racers[i], 0, nullptr);
            CHECK(threads[i]);
        }
        gGo.store(true);
        for (void* thread : threads) {
            CHECK(WaitForSingleObject(thread, 60000) == 0);
            CloseHandle(thread);
        }
        CHECK(gBuilds[round].load() == 1);
        for (const Racer& racer : racers)
            CHECK(racer.seen == &kRoundGetters[round]() && racer.seen->value == round + 1000);
    }
    return true;
}

const Case kCases[] = {
    {"a frame of many pages runs (the stack probe)", AFrameOfManyPagesRuns},
    {"statics are built once under a race of threads", StaticsAreBuiltOnceUnderARace},
    {"the module loads and registers its handler", LoadAndRegister},
    {"constructors, destructor slots and Delete keep the live count",
     ConstructorsDestructorAndDeleteKeepTheLiveCount},
    {"search-path lists: add, read, count, remove", SearchPathListsAddReadCountRemove},
    {"FragmentLibraryPath reads back by value", FragmentLibraryPathReadsBackByValue},
    {"FindFile searches the shader paths", FindFileSearchesTheShaderPaths},
    {"well-known directories and MakeDirectory", WellKnownDirectoriesAndMakeDirectory},
    {"DeleteDirectory leaves the sentinel whole", DeleteDirectoryLeavesTheSentinelWhole},
    {"DoFileCopy and DelFile", DoFileCopyAndDelFile},
    {"FindFiles lists files or directories", FindFilesListsFilesOrDirectories},
    {"activation, TempFileName, ClearTempDirectory and Clear", ActivationTempFileNameAndClear},
    {"a stream written, sought, read and sized", StreamWrittenSoughtReadAndSized},
    {"ZYLShutdown unregisters the handler", ShutdownUnregistersTheHandler},
};

} // namespace

int main() {
    return hostabi::RunCases(kCases);
}
