// zylhost demo: a tour of every capability, as a host uses the module. Everything happens
// in a scratch directory that the tour makes and removes, with a temp root of its own inside
// it, so the tour touches nothing else and can show that it leaves nothing behind.
#include <cstdio>
#include <string>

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

// Prints one line per step and keeps the overall verdict.
class Tour {
public:
    bool Step(bool ok, const std::string& what) {
        std::printf("%s %s\n", ok ? "[ok]  " : "[FAIL]", what.c_str());
        std::fflush(stdout);
        mAllOk = mAllOk && ok;
        return ok;
    }
    bool AllOk() const { return mAllOk; }

private:
    bool mAllOk = true;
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

std::string Found(const OwnedString& path) {
    return path ? Narrow(Text(path.get())) : "nothing";
}

void SearchSteps(Tour& tour, Context& context, IFileHandler& files, const std::wstring& scratch) {
    files.AddShaderPath(KString((scratch + L"shaders").c_str()));
    files.AddShaderIncludePath(KString((scratch + L"include").c_str()));
    files.AddImagePath(KString((scratch + L"images").c_str()));
    tour.Step(files.ShaderPathCount() == 1 &&
                  files.ShaderPath(0) == (scratch + L"shaders/").c_str(),
              "AddShaderPath stores " + Narrow(files.ShaderPath(0).ToChars()));

    KString shader(L"basic.fx"), include(L"common.fxh"), image(L"sky.png");
    OwnedString found(files.FindFile(&shader, ZYL::Devices::FindInShaderPaths |
                                                  ZYL::Devices::FindInCurrentDirectory));
    tour.Step(found && Text(found.get()).find(L"basic.fx") != std::wstring::npos,
              "FindFile basic.fx in the shader paths: " + Found(found));
    found.reset(files.FindFile(&include, ZYL::Devices::FindInShaderIncludePaths));
    tour.Step(found != nullptr, "FindFile common.fxh in the include paths: " + Found(found));
    found.reset(files.FindFile(&image, ZYL::Devices::FindInImagePaths));
    tour.Step(found != nullptr, "FindFile sky.png in the image paths: " + Found(found));
    found.reset(files.FindFile(&image, ZYL::Devices::FindInShaderPaths));
    tour.Step(!found, "FindFile sky.png in the shader paths only: " + Found(found));
    std::printf("       why: zylhost find sky.png --in shader,image --explain\n");
    const Command* find = FindCommand("find", kCommandLine);
    tour.Step(find &&
                  RunCommand(*find, context, {L"sky.png", L"--in", L"shader,image", L"--explain"},
                             kCommandLine) == kDone,
              "explained: the shader paths were tried first, the image path held it");
}

void FileSystemSteps(Tour& tour, IFileHandler& files, const std::wstring& scratch) {
    ListOfStrings names;
    files.FindFiles(KString((scratch + L"shaders").c_str()), names, false);
    tour.Step(names.mCount == 1 && names.mData[0] == L"basic.fx",
              "FindFiles lists " + std::to_string(names.mCount) + " file(s) in shaders/");

    KString source((scratch + L"shaders/basic.fx").c_str());
    KString copy((scratch + L"copy.fx").c_str());
    tour.Step(files.DoFileCopy(source, copy) && Exists(scratch + L"copy.fx"),
              "DoFileCopy basic.fx to copy.fx");
    tour.Step(files.DelFile(copy) && !Exists(scratch + L"copy.fx"), "DelFile copy.fx");

    KString tree((scratch + L"tree/a/b/c/").c_str());
    tour.Step(files.MakeDirectory(&tree) && Exists(scratch + L"tree/a/b/c"),
              "MakeDirectory tree/a/b/c/ with its missing parents");
    WriteThroughModule(files, scratch + L"tree/a/b/leaf.txt", "leaf");
    tour.Step(files.DeleteDirectory(KString((scratch + L"tree").c_str())) &&
                  !Exists(scratch + L"tree"),
              "DeleteDirectory tree with everything in it");
}

// Gives the activated directory that Clear let go of.
std::wstring TempSteps(Tour& tour, IFileHandler& files, const std::wstring& scratch) {
    OwnedString active(files.GetActivatedTempDir());
    tour.Step(active && Exists(Text(active.get()) + L"wip"),
              "GetActivatedTempDir: " + Found(active) + " with its marker wip");

    KString first, second;
    bool made = files.TempFileName(first) && files.TempFileName(second) && first != second;
    tour.Step(made && Exists(first.ToChars()) && Exists(second.ToChars()),
              "TempFileName twice: " + Narrow(first.ToChars()) + ", " + Narrow(second.ToChars()));

    std::wstring outside = scratch + L"registered.tmp";
    WriteThroughModule(files, outside, "temporary");
    files.RegisterTempFile(KString(outside.c_str()));
    files.RegisterTempFile(KString((scratch + L"./registered.tmp").c_str())); // the same file
    files.Clear();
    tour.Step(!Exists(outside), "RegisterTempFile twice in two spellings, Clear: the file is gone");
    // Clear runs while the marker is still open. POSIX removes the directory all the same;
    // Windows keeps it until the marker closes, and the next sweep takes it then.
    std::wstring released = Text(active.get());
    OwnedString next(files.GetActivatedTempDir());
    bool waiting = next && Text(next.get()) != released && Exists(released);
    tour.Step(next && Exists(Text(next.get()) + L"wip"),
              "after Clear the next activation makes a directory and marker anew: " + Found(next) +
                  (waiting ? " (the old one waits for the sweep)" : ""));
    if (next && Text(next.get()) == released)
        released.clear(); // the same name drawn again: the released directory is the live one
    return released;
}

void StreamSteps(Tour& tour, IFileHandler& files, const std::wstring& scratch) {
    KString kept((scratch + L"kept.bin").c_str()), temporary((scratch + L"temporary.bin").c_str());
    OwnedStream keep(files.NewBinaryIOHandler(kept, true));
    OwnedStream temp(files.NewBinaryIOHandler(temporary, false));
    if (!tour.Step(keep && temp, "NewBinaryIOHandler gives a kept and a temporary stream"))
        return;
    bool wrote = keep->WriteBytes("0123456789", 10) == 10 && temp->WriteBytes("scratch", 7) == 7;
    char back[4] = {};
    bool read = wrote && keep->Seek(6) == 0 && keep->ReadBytes(back, 4) == 4 &&
                std::string(back, 4) == "6789" && keep->Size() == 10;
    tour.Step(read, "NewBinaryIOHandler kept.bin: wrote 10 bytes, read back 6789, size 10");
    keep->Close();
    temp->Close();
    tour.Step(Exists(scratch + L"kept.bin") && !Exists(scratch + L"temporary.bin"),
              "Close: kept.bin stays, temporary.bin is gone");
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
    tour.Step(!Exists(abandoned) && (released.empty() || !Exists(released)) && live &&
                  Exists(Text(live.get()) + L"wip"),
              "ClearTempDirectory removes a planted abandoned directory and the one Clear let "
              "go; the live one stays");
}

} // namespace

int RunDemo(Context& context, const Invocation& invocation) {
    if (!invocation.Operands().empty())
        return CheckOperands(invocation, 0);
    Tour tour;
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

    ModuleSession& session = context.Session();
    bool opened = context.Handler() != nullptr;
    tour.Step(opened, "load " + Narrow(session.Path()) +
                          ", ZYLInitialize, the handler from the class factory under "
                          "\"FileHandler\"" +
                          (opened ? "" : ": " + session.Error()));
    if (opened) {
        IFileHandler& files = *session.Handler();
        tour.Step(files.Clone() == static_cast<ZYL::Objects::IClone*>(&files) &&
                      files.CurObjectCount() == 1,
                  "Clone gives the registered handler itself; CurObjectCount is " +
                      std::to_string(files.CurObjectCount()));

        KString scratchText(scratch.c_str()), tempText(tempRoot.c_str());
        tour.Step(files.MakeDirectory(&scratchText) && files.MakeDirectory(&tempText),
                  "MakeDirectory " + Narrow(scratch) + " and its temp root");
        OwnedString root(files.TempDirectory());
        tour.Step(root && Text(root.get()) == tempRoot, "TempDirectory: " + Found(root));
        // Streams make no directories: the three folders come first.
        for (const wchar_t* folder : {L"shaders/", L"include/", L"images/"}) {
            KString directory((scratch + folder).c_str());
            files.MakeDirectory(&directory);
        }
        bool wrote = WriteThroughModule(files, scratch + L"shaders/basic.fx", "float4 main();") &&
                     WriteThroughModule(files, scratch + L"include/common.fxh", "#pragma once") &&
                     WriteThroughModule(files, scratch + L"images/sky.png", "png");
        tour.Step(wrote, "wrote a shader, an include and an image through kept streams");

        SearchSteps(tour, context, files, scratch);
        FileSystemSteps(tour, files, scratch);
        std::wstring released = TempSteps(tour, files, scratch);
        StreamSteps(tour, files, scratch);
        SweepSteps(tour, files, tempRoot, released);

        OwnedString live(files.GetActivatedTempDir());
        tour.Step(session.Shutdown() && live && !Exists(Text(live.get())),
                  "ZYLShutdown: the handler is destroyed and its activated directory with it");
        tour.Step(!session.Handler() && ZYL::Devices::Sys::FileHandler() == nullptr,
                  "nothing is registered any more");
        std::size_t left = CountEntries(tempRoot + L"zyl");
        tour.Step(left == 0, "the sweep root holds " + std::to_string(left) + " entries");
    }
    ZYL::Devices::Sys::SetApplicationTempDirectory(given ? *given : KString());
    // Once the module is gone, with the platform's own tree delete: links go as links,
    // never what they point to.
    zyl::platform::DeleteTree(scratchPath.c_str());
    tour.Step(!Exists(scratchPath), "removed the scratch directory; nothing is left behind");
    std::printf("%s\n",
                tour.AllOk() ? "demo: every step gave what it should" : "demo: some steps failed");
    return !opened ? kNoModule : tour.AllOk() ? kDone : kNotDone;
}

} // namespace zylhost
