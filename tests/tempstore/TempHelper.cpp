// The helper children of the cross-process tests. They run outside any test, so they
// report through their exit code and standard error.
#include "tempstore/TempHelper.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/PassingHandler.h"
#include "support/SelfStart.h"
#include "support/Text.h"
#include "tempstore/AccessRules.h"
#include "tempstore/StressChild.h"
#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/FileSystem.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;

constexpr int kWorkerRounds = 40;
constexpr int kHolderWaitSteps = 1200; // of 100 ms: the test kills the holder long before

// Its own directory is backdated before each sweep, so that only the marker keeps the
// other workers' sweeps away from it, not the grace period.
int RunWorker(const std::wstring& root, bool derived) {
    Sys::SetApplicationTempDirectory(KString(root.c_str()));
    int lost = 0;
    {
        ZYLFileHandler plain;
        PassingHandler passing;
        ZYLFileHandler& handler = derived ? static_cast<ZYLFileHandler&>(passing) : plain;
        Sys::InstallFileHandler(&handler);
        std::wstring directory = Take(handler.GetActivatedTempDir());
        std::vector<std::pair<fs::path, std::string>> files;
        for (int round = 0; round < kWorkerRounds && lost == 0; ++round) {
            KString name;
            if (!handler.TempFileName(name)) {
                std::fprintf(stderr, "worker: no temporary file in round %d\n", round);
                return 1;
            }
            files.emplace_back(FsPath(name.ToChars()), "round " + std::to_string(round));
            std::ofstream(files.back().first) << files.back().second;
            BackdateQuietly(FsPath(directory));
            handler.ClearTempDirectory();
            if (Take(handler.GetActivatedTempDir()) != directory) {
                std::fprintf(stderr, "worker: the activated directory was replaced\n");
                ++lost;
            }
            for (const auto& [file, content] : files) {
                if (ReadText(file) != content) {
                    std::fprintf(stderr, "worker: lost %s\n", Show(file.wstring()).c_str());
                    ++lost;
                }
            }
        }
    }
    Sys::InstallFileHandler(nullptr);
    return lost == 0 ? 0 : 1;
}

// The start of a helper child that holds storage: the temp root set, the handler installed
// and activated, and a temporary file's name made. The activated directory; empty when
// either could not be had.
std::wstring ActivateWithFile(const std::wstring& root, ZYLFileHandler& handler, KString& name) {
    Sys::SetApplicationTempDirectory(KString(root.c_str()));
    Sys::InstallFileHandler(&handler);
    std::wstring directory = Take(handler.GetActivatedTempDir());
    if (directory.empty() || !handler.TempFileName(name))
        return L"";
    return directory;
}

int RunHolder(const std::wstring& root, const std::wstring& ready) {
    ZYLFileHandler handler;
    KString name;
    std::wstring directory = ActivateWithFile(root, handler, name);
    if (directory.empty())
        return 1;
    std::ofstream(FsPath(name.ToChars())) << "held";
    handler.RegisterTempFile(name);
    // A registered file deeper down, which only the walk of the whole directory reaches.
    std::wstring nested = directory + L"sub/nested.txt";
    fs::create_directories(FsPath(directory + L"sub"));
    std::ofstream(FsPath(nested)) << "nested";
    handler.RegisterTempFile(KString(nested.c_str()));
    // Written aside and renamed, so the test never reads half a file.
    fs::path part = FsPath(ready + L".part");
    std::ofstream(part) << Show(directory) << "\n" << Show(name) << "\n" << Show(nested) << "\n";
    fs::rename(part, FsPath(ready));
    for (int step = 0; step < kHolderWaitSteps; ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 3;
}

// Writes the text into the file aside and renames it, so the test never reads half of it.
void WriteWhole(const std::wstring& file, const std::string& text) {
    fs::path part = FsPath(file + L".part");
    std::ofstream(part, std::ios::binary) << text;
    fs::rename(part, FsPath(file));
}

// The owner and permission bits of the directory and of each directory above it, one
// "UID MODE PATH" a line, read while the directory stands (POSIX; nothing on Windows).
std::string Levels(const std::wstring& directory) {
    std::ostringstream out;
#ifdef _WIN32
    (void)directory;
#else
    if (directory.empty())
        return "";
    for (fs::path level = FsPath(directory).parent_path(); level != level.parent_path();
         level = level.parent_path()) {
        struct stat entry;
        if (lstat(level.c_str(), &entry) == 0)
            out << entry.st_uid << " " << (entry.st_mode & 07777) << " " << level.string() << "\n";
    }
#endif
    return out.str();
}

// One handler's temporary storage on a temp root given as KIND "tmpdir" ($TMPDIR) or "app"
// (the application's temporary directory): it activates, makes a temporary file and sweeps,
// and tells whom else the activated directory's rules let reach it while it stands.
int RunStorage(const std::string& kind, const std::wstring& root, const std::wstring& report) {
    if (kind == "tmpdir") {
#ifdef _WIN32
        return 2; // the POSIX variable only
#else
        setenv("TMPDIR", Show(root).c_str(), 1);
#endif
    } else if (kind == "app") {
        Sys::SetApplicationTempDirectory(KString(root.c_str()));
    } else {
        return 2;
    }
    using ZYL::Objects::ObjModel;
    std::ostringstream out;
    {
        ZYLFileHandler handler;
        Sys::InstallFileHandler(&handler);
        int before = ObjModel::ErrorCount();
        std::wstring directory = Take(handler.GetActivatedTempDir());
        int activationErrors = ObjModel::ErrorCount() - before;
        std::wstring activationMessage = activationErrors ? ObjModel::LastError() : L"";
        KString name;
        bool made = !directory.empty() && handler.TempFileName(name);
        before = ObjModel::ErrorCount();
        handler.ClearTempDirectory();
        int sweepErrors = ObjModel::ErrorCount() - before;
        std::wstring sweepMessage = sweepErrors ? ObjModel::LastError() : L"";
        out << Show(directory) << "\n"
            << (made ? Show(name) : std::string()) << "\n"
            << activationErrors << "\n"
            << Show(activationMessage) << "\n"
            << sweepErrors << "\n"
            << Show(sweepMessage) << "\n"
            << (directory.empty() ? "" : OthersWhoMayReach(FsPath(directory))) << "\n"
            << Levels(directory);
        Sys::InstallFileHandler(nullptr);
    }
    WriteWhole(report, out.str());
    return 0;
}

// The targets of this process's open descriptors, one a line (Linux's /proc/self/fd).
int RunDescriptors(const std::wstring& report) {
    std::ostringstream out;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        fs::path target = fs::read_symlink(entry.path(), unreadable);
        out << entry.path().filename().string() << " " << target.string() << "\n";
    }
    if (error)
        return 1;
    WriteWhole(report, out.str());
    return 0;
}

// Waits, within a bound, until the file exists.
void AwaitStop(const std::wstring& stop) {
    for (int step = 0; step < kHolderWaitSteps && !fs::exists(FsPath(stop)); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Activates, starts a program of its own that outlives it, names its activated directory in
// READY and waits to be killed; the program waits for STOP.
int RunParent(const std::wstring& root, const std::wstring& ready, const std::wstring& stop) {
    ZYLFileHandler handler;
    KString name;
    std::wstring directory = ActivateWithFile(root, handler, name);
    if (directory.empty())
        return 1;
    // Released on purpose: the program is to outlive this process, which is killed.
    auto* child = new zyl::platform::ChildProcess;
    if (!StartHelper(*child, {L"sleeper", stop}))
        return 1;
    WriteWhole(ready, Show(directory) + "\n");
    AwaitStop(stop);
    return 3;
}

// Sets (NAME=VALUE) or, with nothing after the "=", removes a variable of this process's
// environment.
void SetEnvironment(const std::string& setting) {
    std::string name = setting.substr(0, setting.find('='));
    std::string value = setting.substr(name.size() + 1);
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str()); // an empty value removes it
#else
    if (value.empty())
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
#endif
}

} // namespace

int RunTempHelper(int argc, char** argv) {
    // Environment settings come first; no role holds an "=".
    while (argc >= 1 && std::strchr(argv[0], '=')) {
        SetEnvironment(argv[0]);
        --argc;
        ++argv;
    }
    std::string role = argc >= 1 ? argv[0] : "";
    if (role == "worker" && (argc == 2 || (argc == 3 && std::strcmp(argv[2], "derived") == 0)))
        return RunWorker(FromUtf8(argv[1]), argc == 3);
    if (role == "holder" && argc == 3)
        return RunHolder(FromUtf8(argv[1]), FromUtf8(argv[2]));
    if (role == "stress" && argc == 4)
        return RunStressChild(FromUtf8(argv[1]), FromUtf8(argv[2]), FromUtf8(argv[3]));
    if (role == "storage" && argc == 4)
        return RunStorage(argv[1], FromUtf8(argv[2]), FromUtf8(argv[3]));
    if (role == "descriptors" && argc == 2)
        return RunDescriptors(FromUtf8(argv[1]));
    if (role == "parent" && argc == 4)
        return RunParent(FromUtf8(argv[1]), FromUtf8(argv[2]), FromUtf8(argv[3]));
    if (role == "sleeper" && argc == 2) {
        AwaitStop(FromUtf8(argv[1]));
        return 0;
    }
    std::fprintf(stderr,
                 "%s: worker TEMP_ROOT | holder TEMP_ROOT READY | stress TEMP_ROOT REPORT STOP | "
                 "storage KIND TEMP_ROOT REPORT | descriptors REPORT | "
                 "parent TEMP_ROOT READY STOP | sleeper STOP\n",
                 kTempHelperFlag);
    return 2;
}

bool StartHelper(zyl::platform::ChildProcess& child, std::vector<std::wstring> arguments) {
    return StartSelf(child, kTempHelperFlag, std::move(arguments));
}

} // namespace zyltest
