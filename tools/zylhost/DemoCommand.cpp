// zylhost demo: a tour of every capability, as a host uses the module. Everything happens
// in a scratch directory that the tour makes and removes, with a temp root of its own inside
// it, so the tour touches nothing else and can show that it leaves nothing behind.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "Handles.h"
#include "ModuleSession.h"
#include "Output.h"
#include "ZYLFileHandler.h"
#include "ZYLObjects.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/FileTimes.h"
#include "zyl/platform/TempStorage.h"
#include "zyl/platform/TreeDelete.h"

namespace zylhost {
namespace {

using ZYL::Devices::IFileHandler;
using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;

// Prints each step as a host developer reads it: the call a host makes, what came back and
// why a host cares, each on its own line under the step's number and verdict. -q prints
// only the verdict at the end; -v adds the full paths and, for a search, each candidate
// tried. Paths inside the tour's scratch directory read DEMO/... unless -v is given.
class Tour {
public:
    Tour(const Invocation& invocation, std::wstring scratch)
        : mQuiet(invocation.quiet), mVerbose(invocation.verbose), mScratch(std::move(scratch)) {}

    bool Step(bool ok, const std::string& call, const std::string& gave, const char* why) {
        ++mSteps;
        mAllOk = mAllOk && ok;
        if (!mQuiet) {
            std::printf("%2d %-4s %s\n", mSteps, ok ? "ok" : "FAIL", call.c_str());
            Line("->", gave);
            Line("why", why);
            std::fflush(stdout);
        }
        return ok;
    }
    // A line of detail under the step just printed: -v only.
    void Detail(const std::string& label, const std::string& text) {
        if (mVerbose && !mQuiet)
            Line(label.c_str(), text);
    }
    // The path as the tour prints it.
    std::string Path(const std::wstring& path) const {
        if (!mVerbose && path.compare(0, mScratch.size(), mScratch) == 0)
            return "DEMO/" + Narrow(path.substr(mScratch.size()));
        return Quoted(path);
    }
    std::string Path(const OwnedString& path) const {
        return path ? Path(Text(path.get())) : std::string("nothing (null)");
    }
    // The module's file name, or with -v its path.
    std::string Module(const std::wstring& path) const {
        std::size_t slash = path.find_last_of(L"/\\");
        return Quoted(mVerbose || slash == std::wstring::npos ? path : path.substr(slash + 1));
    }
    bool AllOk() const { return mAllOk; }
    int Steps() const { return mSteps; }

private:
    // Under the call, indented past the number and the verdict.
    static void Line(const char* label, const std::string& text) {
        std::printf("        %-4s %s\n", label, text.c_str());
    }

    bool mQuiet, mVerbose;
    std::wstring mScratch; // with its final "/"
    bool mAllOk = true;
    int mSteps = 0;
};

// Tells the tour each candidate that a search tried, for -v.
class CandidateLines : public ZYL::Devices::IFindFileObserver {
public:
    explicit CandidateLines(Tour& tour) : mTour(tour) {}
    void Tried(ZYL::Devices::FindFileStage stage, const KString& candidate, bool exists) override {
        char head[32];
        std::snprintf(head, sizeof head, "%-7s %-7s ", FindStageWord(stage),
                      exists ? "found" : "missing");
        mLines.push_back(head + mTour.Path(std::wstring(candidate.ToChars())));
        ++mCount;
    }
    void Show() {
        for (const std::string& line : mLines)
            mTour.Detail("try", line);
        mLines.clear();
    }
    int Count() const { return mCount; }

private:
    Tour& mTour;
    std::vector<std::string> mLines;
    int mCount = 0;
};

// The platform reads "\" as a separator on every system, as the module does (activated
// directories hold one).
bool Exists(const std::wstring& path) {
    return zyl::platform::GetAttributes(path.c_str()) != zyl::platform::kNoAttributes;
}

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// The entries directly in the directory, "." and ".." left out.
std::size_t CountEntries(const std::wstring& directory) {
    zyl::platform::DirectoryEnumeration entries;
    std::size_t count = 0;
    if (entries.Start((directory + L"/*").c_str()))
        do
            count += IsDotOrDotDot(entries.Name()) ? 0 : 1;
        while (entries.Next());
    return count;
}

// Writes a small file through one of the module's own kept streams.
bool WriteThroughModule(IFileHandler& files, const std::wstring& path, const std::string& text) {
    KString name(path.c_str());
    OwnedStream stream(files.NewBinaryIOHandler(name, true));
    return stream && stream->WriteBytes(text.data(), static_cast<int>(text.size())) ==
                         static_cast<int>(text.size());
}

// FindFile as the tour runs it: through ExplainFindFile, so that -v shows the candidates.
OwnedString Find(Context& context, const wchar_t* name, int flags, CandidateLines& candidates) {
    return OwnedString(FindExplained(context, KString(name), flags, &candidates));
}

void SearchSteps(Tour& tour, Context& context, IFileHandler& files, const std::wstring& scratch) {
    files.AddShaderPath(KString((scratch + L"shaders").c_str()));
    files.AddShaderIncludePath(KString((scratch + L"include").c_str()));
    files.AddImagePath(KString((scratch + L"images").c_str()));
    tour.Step(files.ShaderPathCount() == 1 &&
                  files.ShaderPath(0) == (scratch + L"shaders/").c_str(),
              "AddShaderPath(\"" + tour.Path(scratch + L"shaders") +
                  "\"), and an include and an image path",
              "ShaderPath(0) is " + tour.Path(std::wstring(files.ShaderPath(0).ToChars())),
              "a name joins a stored directory as it is, so it keeps a final \"/\"");

    CandidateLines candidates(tour);
    using namespace ZYL::Devices;
    OwnedString found =
        Find(context, L"basic.fx", FindInShaderPaths | FindInCurrentDirectory, candidates);
    tour.Step(found && Text(found.get()).find(L"basic.fx") != std::wstring::npos,
              "FindFile(\"basic.fx\", FindInShaderPaths | FindInCurrentDirectory)",
              tour.Path(found) + ", a new string that the host deletes",
              "a host names a resource; the search walks the places it filled");
    candidates.Show();
    found = Find(context, L"common.fxh", FindInShaderIncludePaths, candidates);
    tour.Step(found != nullptr, "FindFile(\"common.fxh\", FindInShaderIncludePaths)",
              tour.Path(found), "a shader's includes are looked up in lists of their own");
    candidates.Show();
    found = Find(context, L"sky.png", FindInImagePaths, candidates);
    tour.Step(found != nullptr, "FindFile(\"sky.png\", FindInImagePaths)", tour.Path(found),
              "images too have a list of their own");
    candidates.Show();
    found = Find(context, L"sky.png", FindInShaderPaths, candidates);
    tour.Step(!found, "FindFile(\"sky.png\", FindInShaderPaths)", tour.Path(found),
              "only the places that the flags select are searched: null, not found");
    candidates.Show();
    int before = candidates.Count();
    found = Find(context, L"sky.png", FindInShaderPaths | FindInImagePaths, candidates);
    int tried = candidates.Count() - before;
    tour.Step(found != nullptr && tried >= 2,
              "ExplainFindFile(\"sky.png\", FindInShaderPaths | FindInImagePaths, observer)",
              std::to_string(tried) +
                  " candidates told to the observer, the shader path's first; " + tour.Path(found),
              "FindFile's own search, told: a host can show where it looked (-v here)");
    candidates.Show();
}

void FileSystemSteps(Tour& tour, IFileHandler& files, const std::wstring& scratch) {
    ListOfStrings names;
    files.FindFiles(KString((scratch + L"shaders").c_str()), names, false);
    tour.Step(names.mCount == 1 && names.mData[0] == L"basic.fx",
              "FindFiles(\"" + tour.Path(scratch + L"shaders") + "\", list, false)",
              std::to_string(names.mCount) + " file(s): " +
                  (names.mCount ? Quoted(names.mData[0].ToChars()) : std::string("none")),
              "names alone, of files or of subdirectories as the flag asks");

    KString source((scratch + L"shaders/basic.fx").c_str());
    KString copy((scratch + L"copy.fx").c_str());
    bool copied = files.DoFileCopy(source, copy) && Exists(scratch + L"copy.fx");
    tour.Step(copied, "DoFileCopy(basic.fx, copy.fx)", copied ? "true; copy.fx stands" : "false",
              "a copy replaces its target whole, or fails and reports false");
    bool deleted = files.DelFile(copy) && !Exists(scratch + L"copy.fx");
    tour.Step(deleted, "DelFile(copy.fx)", deleted ? "true; it is gone" : "false",
              "a file goes by name; a link would go as a link");

    KString tree((scratch + L"tree/a/b/c/").c_str());
    bool made = files.MakeDirectory(&tree) && Exists(scratch + L"tree/a/b/c");
    tour.Step(made, "MakeDirectory(\"" + tour.Path(scratch + L"tree/a/b/c/") + "\")",
              made ? "true; tree, a, b and c stand" : "false",
              "the missing parents are made in the same call");
    WriteThroughModule(files, scratch + L"tree/a/b/leaf.txt", "leaf");
    bool removed =
        files.DeleteDirectory(KString((scratch + L"tree").c_str())) && !Exists(scratch + L"tree");
    tour.Step(removed, "DeleteDirectory(\"" + tour.Path(scratch + L"tree") + "\")",
              removed ? "true; the tree is gone with the file in it" : "false",
              "a tree goes in one call; a link inside goes, what it points to stays");
}

// Gives the activated directory that Clear let go of.
std::wstring TempSteps(Tour& tour, IFileHandler& files, const std::wstring& scratch) {
    OwnedString active(files.GetActivatedTempDir());
    tour.Step(active && Exists(Text(active.get()) + L"wip"), "GetActivatedTempDir()",
              tour.Path(active) + ", with its marker wip held open",
              "one directory per handler and process; its open marker tells it is alive");

    KString first, second;
    bool made = files.TempFileName(first) && files.TempFileName(second) && first != second;
    tour.Step(made && Exists(first.ToChars()) && Exists(second.ToChars()),
              "TempFileName(name), twice",
              tour.Path(std::wstring(first.ToChars())) + " and " +
                  tour.Path(std::wstring(second.ToChars())),
              "each name is new and its file exists, so no other process can take it");

    std::wstring outside = scratch + L"registered.tmp";
    WriteThroughModule(files, outside, "temporary");
    files.RegisterTempFile(KString(outside.c_str()));
    files.RegisterTempFile(KString((scratch + L"./registered.tmp").c_str())); // the same file
    files.Clear();
    tour.Step(!Exists(outside), "RegisterTempFile(registered.tmp) in two spellings, then Clear()",
              "registered.tmp is gone, and the activated directory with it",
              "what a host registers, Clear (or the handler's end) deletes");
    // Clear runs while the marker is still open. POSIX removes the directory all the same;
    // Windows keeps it until the marker closes, and the next sweep takes it then.
    std::wstring released = Text(active.get());
    OwnedString next(files.GetActivatedTempDir());
    bool waiting = next && Text(next.get()) != released && Exists(released);
    tour.Step(next && Exists(Text(next.get()) + L"wip"), "GetActivatedTempDir(), after Clear",
              tour.Path(next) + (waiting ? " (the old one waits for the sweep)" : ""),
              "storage is made again on the next need");
    if (next && Text(next.get()) == released)
        released.clear(); // the same name drawn again: the released directory is the live one
    return released;
}

void StreamSteps(Tour& tour, IFileHandler& files, const std::wstring& scratch) {
    KString kept((scratch + L"kept.bin").c_str()), temporary((scratch + L"temporary.bin").c_str());
    OwnedStream keep(files.NewBinaryIOHandler(kept, true));
    OwnedStream temp(files.NewBinaryIOHandler(temporary, false));
    if (!tour.Step(keep && temp, "NewBinaryIOHandler(kept.bin, true), (temporary.bin, false)",
                   keep && temp ? "two streams, each the caller's to Delete" : "null",
                   "one class serves files that stay and files that go when closed"))
        return;
    bool wrote = keep->WriteBytes("0123456789", 10) == 10 && temp->WriteBytes("scratch", 7) == 7;
    char back[4] = {};
    bool read = wrote && keep->Seek(6) == 0 && keep->ReadBytes(back, 4) == 4 &&
                std::string(back, 4) == "6789" && keep->Size() == 10;
    tour.Step(read, "WriteBytes(\"0123456789\"), Seek(6), ReadBytes(4), Size()",
              read ? "10 written, \"6789\" read back, size 10" : "other counts",
              "reads and writes share one position, as a host's file code expects");
    keep->Close();
    temp->Close();
    bool closed = Exists(scratch + L"kept.bin") && !Exists(scratch + L"temporary.bin");
    tour.Step(closed, "Close() on both",
              closed ? "kept.bin stays, temporary.bin is gone" : "not as asked",
              "a temporary stream takes its file with it when it closes");
}

void SweepSteps(Tour& tour, IFileHandler& files, const std::wstring& tempRoot,
                const std::wstring& released) {
    OwnedString live(files.GetActivatedTempDir());
    // An abandoned directory, as a process that ended without cleaning up leaves one: no
    // marker, and older than the grace period that protects a directory being set up.
    std::wstring abandoned = tempRoot + L"zyl/12345678";
    KString abandonedText(abandoned.c_str());
    files.MakeDirectory(&abandonedText);
    WriteThroughModule(files, abandoned + L"/left.tmp", "left behind");
    std::int64_t longAgo = zyl::platform::CalendarTimeSeconds() - 300;
    zyl::platform::SetLastWriteTime(abandoned.c_str(), longAgo);
    if (!released.empty() && Exists(released))
        zyl::platform::SetLastWriteTime(released.c_str(), longAgo);
    files.ClearTempDirectory();
    bool swept = !Exists(abandoned) && (released.empty() || !Exists(released)) && live &&
                 Exists(Text(live.get()) + L"wip");
    tour.Step(swept, "ClearTempDirectory()",
              swept ? "the abandoned directory is gone; the live one stays" : "not as asked",
              "what ended processes left is swept; a live marker keeps its own");
    tour.Detail("gone", tour.Path(abandoned) + ", planted as an ended process leaves one");
}

} // namespace

int RunDemo(Context& context, const Invocation& invocation) {
    if (int code = CheckOperands(invocation, 0))
        return code;
    // The scratch directory lies in the temporary directory that --temp-root gave, else in
    // the system's; the tour's own temp root lies inside it.
    OwnedString given(ZYL::Devices::Sys::ApplicationTempDirectory());
    zyl::platform::WideText systemTemp;
    std::wstring parent = given && !given->IsEmpty()            ? Text(given.get())
                          : zyl::platform::TempRoot(systemTemp) ? systemTemp.Text()
                                                                : L"./";
    if (parent.back() != L'/' && parent.back() != L'\\')
        parent += L'/';
    // Unique among the tours that run at once: each process has its own id.
    std::wstring scratchPath = parent + L"zylhost-demo-" +
                               std::to_wstring(zyl::platform::CurrentProcessId()) + L"-" +
                               std::to_wstring(zyl::platform::CalendarTimeSeconds());
    std::wstring scratch = scratchPath + L"/";
    std::wstring tempRoot = scratch + L"temp/";
    ZYL::Devices::Sys::SetApplicationTempDirectory(KString(tempRoot.c_str()));
    Tour tour(invocation, scratch);
    if (!invocation.quiet)
        std::printf("zylhost demo: the file service as a host uses it, call by call.\n"
                    "DEMO is %s, made for the tour and removed after it.\n\n",
                    invocation.verbose ? Quoted(scratchPath).c_str()
                                       : "a scratch directory (-v shows it)");

    ModuleSession& session = context.Session();
    bool opened = context.Handler() != nullptr;
    tour.Step(opened, "load the module, ZYLInitialize(), Create(\"FileHandler\")",
              opened ? "the handler that the factory holds, from " + tour.Module(session.Path()) +
                           " " + session.Version()
                     : session.Error(),
              "loaded once, the module serves everyone who asks the factory");
    if (opened) {
        IFileHandler& files = *session.Handler();
        tour.Step(files.Clone() == static_cast<ZYL::Objects::IClone*>(&files) &&
                      files.CurObjectCount() == 1,
                  "Clone(), CurObjectCount()",
                  "the handler itself; " + std::to_string(files.CurObjectCount()) + " object",
                  "every caller shares one handler: its search paths and its storage");

        KString scratchText(scratch.c_str()), tempText(tempRoot.c_str());
        bool made = files.MakeDirectory(&scratchText) && files.MakeDirectory(&tempText);
        tour.Step(
            made,
            "MakeDirectory(\"" + tour.Path(scratch) + "\"), (\"" + tour.Path(tempRoot) + "\")",
            made ? "true, twice" : "false", "the tour's own place, with a temp root inside it");
        OwnedString root(files.TempDirectory());
        tour.Step(root && Text(root.get()) == tempRoot, "TempDirectory()", tour.Path(root),
                  "the host's Sys::SetApplicationTempDirectory, the root of all storage");
        // Streams make no directories: the three folders come first.
        for (const wchar_t* folder : {L"shaders/", L"include/", L"images/"}) {
            KString directory((scratch + folder).c_str());
            files.MakeDirectory(&directory);
        }
        bool wrote = WriteThroughModule(files, scratch + L"shaders/basic.fx", "float4 main();") &&
                     WriteThroughModule(files, scratch + L"include/common.fxh", "#pragma once") &&
                     WriteThroughModule(files, scratch + L"images/sky.png", "png");
        tour.Step(wrote, "NewBinaryIOHandler(..., true), WriteBytes, three times",
                  wrote ? "shaders/basic.fx, include/common.fxh, images/sky.png" : "not written",
                  "the files that the searches below find");

        SearchSteps(tour, context, files, scratch);
        FileSystemSteps(tour, files, scratch);
        std::wstring released = TempSteps(tour, files, scratch);
        StreamSteps(tour, files, scratch);
        SweepSteps(tour, files, tempRoot, released);

        OwnedString live(files.GetActivatedTempDir());
        bool down = session.Shutdown() && live && !Exists(Text(live.get()));
        tour.Step(down, "ZYLShutdown()",
                  down ? "true; the handler is destroyed, its activated directory with it"
                       : "not as asked",
                  "a host that ends cleanly leaves no storage behind");
        tour.Step(!session.Handler() && ZYL::Devices::Sys::FileHandler() == nullptr,
                  "Sys::FileHandler()", "null: nothing is registered any more",
                  "after shutdown no caller can reach a handler that is gone");
        std::size_t left = CountEntries(tempRoot + L"zyl");
        tour.Step(left == 0, "(the sweep root, listed)", std::to_string(left) + " entries",
                  "nothing of the tour's storage is left for a sweep");
    }
    ZYL::Devices::Sys::SetApplicationTempDirectory(given ? *given : KString());
    // Once the module is gone, with the platform's own tree delete: links go as links,
    // never what they point to.
    zyl::platform::DeleteTree(scratchPath.c_str());
    tour.Step(!Exists(scratchPath), "(the tour's scratch directory, deleted)",
              Exists(scratchPath) ? "it stays" : "gone", "the tour leaves nothing behind");
    if (!invocation.quiet)
        std::printf("\n");
    std::printf("%s (%d steps)\n",
                tour.AllOk() ? "demo: every step gave what it should" : "demo: some steps failed",
                tour.Steps());
    return !opened ? kNoModule : tour.AllOk() ? kDone : kNotDone;
}

} // namespace zylhost
