// Temporary storage on temp roots that other users can reach: a root that others may write
// to is never used directly, a sweep root or private root in any state but the user's own
// is refused with a message, the sweep never leaves its root, and programs that the host
// starts hold none of the module's files.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "support/Text.h"
#include "support/Wine.h"
#include "tempstore/AccessRules.h"
#include "tempstore/TempHelper.h"
#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Process.h"
#include "zyl/platform/TempStorage.h"
#include "zyl/platform/Text.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::IBinaryIOHandler;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using zyl::platform::ChildProcess;

#ifdef _WIN32
// A constant instead of conditional compilation: the POSIX rows are compiled on both platforms and
// passed over at run time.
constexpr bool kPosix = false;
#else
constexpr bool kPosix = true;
#endif

constexpr int kChildMilliseconds = 30 * 1000;
// The user id as text, for chown. It has to agree with the number given to setpriv and with the
// name `zyl-65534` in RunCases.
constexpr const char kNobody[] = "65534";

// Single quotes make the shell take spaces and backslashes literally; the path itself must contain
// no single quote.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// True only when the command could be run and ended with 0. Its error output is dropped, since a
// failing chown is an expected answer when the tests probe what they may do.
bool Shell(const std::string& command) {
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// Gives the entry itself (a link as a link) to the user.
bool GiveTo(const fs::path& path, const std::string& user) {
    return Shell("chown -h " + user + " " + Quoted(path));
}

// Every entry under the directory, links not followed, with its kind, owner-visible mode
// and a file's content: what must stay whole.
std::map<std::string, std::string> Snapshot(const fs::path& directory) {
    // Only the directory itself, under the key ".", is recorded with its mode. Entries below it
    // carry their type plus a file's content or a link's target, so a changed mode down there does
    // not show.
    std::map<std::string, std::string> entries;
    std::error_code error;
    fs::file_status top = fs::symlink_status(directory, error);
    entries["."] = std::to_string(static_cast<int>(top.type())) + " " +
                   std::to_string(static_cast<int>(top.permissions()));
    // A link is described by its target and then ends the snapshot, because `symlink_status` does
    // not report it as a directory. A directory replaced by a link therefore compares as
    // different.
    if (fs::is_symlink(top))
        entries["."] += " -> " + fs::read_symlink(directory, error).string();
    if (!fs::is_directory(top))
        return entries;
    for (auto it = fs::recursive_directory_iterator(directory, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        fs::file_status status = it->symlink_status();
        std::string description = std::to_string(static_cast<int>(status.type()));
        if (fs::is_regular_file(status))
            description += " " + ReadText(it->path());
        else if (fs::is_symlink(status))
            description += " -> " + fs::read_symlink(it->path(), error).string();
        // The keys are relative and use "/" on both platforms, for example `old/kept.txt`, which
        // lets RunCases match them by prefix.
        entries[it->path().lexically_relative(directory).generic_string()] = description;
    }
    return entries;
}

// An abandoned directory with a file, its last write past the sweep's grace period.
void PlantOld(const fs::path& directory) {
    // The write time is set back later, by BackdateAll: creating `kept.txt` renews the directory's
    // time, so doing it any earlier would be undone.
    fs::create_directories(directory);
    std::ofstream(directory / "kept.txt") << "must stay";
}

// The user to run a case as: this process's, or the nobody user through setpriv or runuser.
struct RunAs {
    const char* label;
    bool nobody;
};

// What the program that ran a case saw (see the storage helper).
struct StorageReport {
    std::wstring activated, file;
    int activationMessages = -1, sweepMessages = -1;
    std::wstring activationMessage, sweepMessage;
    // Whom else the activated directory's rules let reach it; empty for no one.
    std::string othersInActivated;
    // The owner and permission bits of the activated directory and of each directory above
    // it, the deepest first, as the program saw them (POSIX).
    struct Level {
        long owner;
        unsigned mode;
        fs::path path;
    };
    std::vector<Level> levels;
};

// The command that starts a program as the nobody user; empty when the machine has none.
std::vector<std::wstring> NobodyRunner() {
    if (fs::exists("/usr/bin/setpriv"))
        return {L"/usr/bin/setpriv", L"--reuid=65534", L"--regid=65534", L"--clear-groups"};
    for (const char* runuser : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"})
        if (fs::exists(runuser))
            return {FromUtf8(runuser), L"-u", L"nobody", L"--"};
    return {};
}

// Starts this test program as a helper child, as the nobody user when asked.
bool StartAs(ChildProcess& child, bool nobody, std::vector<std::wstring> arguments) {
    if (!nobody)
        return StartHelper(child, arguments);
    zyl::platform::WideText program;
    if (!zyl::platform::ExecutablePath(program))
        return false;
    std::vector<std::wstring> line = NobodyRunner();
    line.push_back(program.Text());
    line.push_back(FromUtf8(kTempHelperFlag));
    line.insert(line.end(), arguments.begin(), arguments.end());
    std::vector<const wchar_t*> texts;
    for (std::size_t i = 1; i < line.size(); ++i)
        texts.push_back(line[i].c_str());
    return child.Start(line[0].c_str(), texts.data(), static_cast<int>(texts.size()));
}

bool RunStorage(bool nobody, const std::string& kind, const std::wstring& root,
                const fs::path& report, std::vector<std::wstring> environment,
                StorageReport& seen) {
    ChildProcess child;
    environment.insert(environment.end(), {L"storage", FromUtf8(kind), root, report.wstring()});
    if (!StartAs(child, nobody, environment))
        return false;
    int exitCode = -1;
    if (!child.Wait(kChildMilliseconds, exitCode)) {
        child.Kill();
        ADD_FAILURE() << "the case still ran after " << kChildMilliseconds << " ms";
        return false;
    }
    std::ifstream in(report);
    std::string lines[7];
    for (std::string& line : lines)
        std::getline(in, line);
    if (exitCode != 0 || !in) {
        ADD_FAILURE() << "the case's program ended with " << exitCode << " and no report";
        return false;
    }
    seen.activated = FromUtf8(lines[0]);
    seen.file = FromUtf8(lines[1]);
    seen.activationMessages = std::atoi(lines[2].c_str());
    seen.activationMessage = FromUtf8(lines[3]);
    seen.sweepMessages = std::atoi(lines[4].c_str());
    seen.sweepMessage = FromUtf8(lines[5]);
    seen.othersInActivated = lines[6];
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        StorageReport::Level level{-1, 0, {}};
        fields >> level.owner >> level.mode;
        std::string path;
        std::getline(fields >> std::ws, path);
        level.path = path;
        seen.levels.push_back(level);
    }
    return true;
}

// One case: a temp root T (given as $TMPDIR or as the application's) and a sentinel
// directory S beside it, built by the row. OWN stands for the user's own directory name,
// "zyl-<uid>". Each case has a home directory of its own, H ($HOME, 0700, the user's), a
// local application data directory L (%LOCALAPPDATA%, Windows' place for the user's own
// data) and, when the row asks, a runtime directory R ($XDG_RUNTIME_DIR, 0700, the user's),
// beside T (T.parent_path() / "home", "local", "runtime"); paths that start with HOME/,
// LOCAL/ or RUNTIME/ lie there.
struct Case {
    const char* label;
    const char* kind;  // "tmpdir" or "app"
    bool posixOnly;    // modes, owners, links and FIFOs are planted on POSIX only
    bool needsAnother; // it plants something of another user's
    // Builds under T and S; gives the entries that go to the other user.
    std::function<std::vector<fs::path>(const fs::path& T, const fs::path& S,
                                        const std::wstring& own)>
        build;
    // The sweep root that the activation uses, relative to T; empty when it is refused.
    std::wstring usedSweepRoot;
    // The refused entry, relative to T, and the words that say what is wrong with it.
    std::wstring refused;
    std::wstring problem;
    // Entries under T that the sweep must have taken (abandoned directories in the root).
    std::vector<std::wstring> swept;
    // Whether $XDG_RUNTIME_DIR is set (to R); unset otherwise.
    bool runtime = false;
    // When the user's own directory was refused and a private root elsewhere stands in, or
    // is refused too: that root, which the messages name.
    std::wstring privateRoot{};
    // Whether the sweep root in use (and the private root that stands in, if any) is one
    // that the module made: then no one but the user may reach it.
    bool madePrivate = false;
    // When set, tells why this system cannot plant what the row needs (tried in the
    // directory given), or nothing when it can.
    std::function<std::string(const fs::path& probe)> unavailable{};
};

// Mode 1777: everyone may write, but the sticky bit lets only an entry's owner, the directory's
// owner or root rename or remove it.
constexpr fs::perms kShared = fs::perms::all | fs::perms::sticky_bit;
// Mode 0700.
constexpr fs::perms kOwn = fs::perms::owner_all;

void SetMode(const fs::path& path, fs::perms perms) {
    // `replace` sets exactly these bits, whatever the umask left when the directory was created.
    fs::permissions(path, perms, fs::perm_options::replace);
}

std::vector<Case> Cases() {
    const std::wstring ownSweepRoot = L"OWN/zyl";
    std::vector<Case> cases;
    for (const char* kind : {"tmpdir", "app"}) {
        cases.push_back({kind[0] == 't'
                             ? "a 1777 $TMPDIR: the user's own directory, a zyl beside it untouched"
                             : "a 1777 temp root of the host's: the same",
                         kind,
                         true,
                         true,
                         [](const fs::path& T, const fs::path&, const std::wstring&) {
                             PlantOld(T / "zyl" / "old");
                             SetMode(T, kShared);
                             return std::vector<fs::path>{T / "zyl", T / "zyl" / "old",
                                                          T / "zyl" / "old" / "kept.txt"};
                         },
                         ownSweepRoot,
                         L"",
                         L"",
                         {}});
    }
    cases.push_back({"a 0777 temp root without the sticky bit: the user's own directory",
                     "app",
                     true,
                     false,
                     [](const fs::path& T, const fs::path&, const std::wstring&) {
                         SetMode(T, fs::perms::all);
                         return std::vector<fs::path>{};
                     },
                     ownSweepRoot,
                     L"",
                     L"",
                     {}});
    cases.push_back({"the sweep root a link to a sentinel directory",
                     "app",
                     true,
                     false,
                     [](const fs::path& T, const fs::path& S, const std::wstring&) {
                         PlantOld(S / "old");
                         fs::create_directory_symlink(S, T / "zyl");
                         return std::vector<fs::path>{};
                     },
                     L"",
                     L"zyl",
                     L"symbolic link",
                     {}});
    cases.push_back({"the sweep root another user's",
                     "app",
                     true,
                     true,
                     [](const fs::path& T, const fs::path&, const std::wstring&) {
                         PlantOld(T / "zyl" / "old");
                         SetMode(T / "zyl", fs::perms::owner_all | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec);
                         return std::vector<fs::path>{T / "zyl", T / "zyl" / "old",
                                                      T / "zyl" / "old" / "kept.txt"};
                     },
                     L"",
                     L"zyl",
                     L"another user",
                     {}});
    for (fs::perms perms : {fs::perms::all, kShared}) {
        cases.push_back(
            {perms == kShared ? "the sweep root of mode 1777" : "the sweep root of mode 0777",
             "app",
             true,
             false,
             [perms](const fs::path& T, const fs::path&, const std::wstring&) {
                 PlantOld(T / "zyl" / "old");
                 SetMode(T / "zyl", perms);
                 return std::vector<fs::path>{};
             },
             L"",
             L"zyl",
             L"group or others",
             {}});
    }
    cases.push_back({"a private root of mode 0755: others may read it, not write to it",
                     "tmpdir",
                     true,
                     false,
                     [](const fs::path& T, const fs::path&, const std::wstring& name) {
                         PlantOld(T / name / "zyl" / "old");
                         SetMode(T / name / "zyl", kOwn);
                         SetMode(T / name, fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
                         SetMode(T, kShared);
                         return std::vector<fs::path>{};
                     },
                     ownSweepRoot,
                     L"",
                     L"",
                     {L"OWN/zyl/old"}});
    cases.push_back({"a private root of mode 0775: left as it is, the home stands in",
                     "tmpdir",
                     true,
                     false,
                     [](const fs::path& T, const fs::path&, const std::wstring& name) {
                         PlantOld(T / name / "zyl" / "old");
                         SetMode(T / name / "zyl", kOwn);
                         SetMode(T / name, fs::perms::owner_all | fs::perms::group_all |
                                               fs::perms::others_read | fs::perms::others_exec);
                         SetMode(T, kShared);
                         return std::vector<fs::path>{};
                     },
                     L"HOME/.cache/zyl-tmp/zyl",
                     L"OWN",
                     L"group or others",
                     {},
                     false,
                     L"HOME/.cache/zyl-tmp/"});
    // A private root that another user planted, or the user's own in a state that is not
    // the user's alone, does not deny the user storage: a private root of the user's own
    // elsewhere stands in, and the sweep sweeps there. Nothing is made under the name.
    const std::wstring homeSweepRoot = L"HOME/.cache/zyl-tmp/zyl";
    for (const char* kind : {"tmpdir", "app"}) {
        cases.push_back(
            {"a private root planted by another user (a directory of theirs, 0700)",
             kind,
             true,
             true,
             [](const fs::path& T, const fs::path&, const std::wstring& name) {
                 PlantOld(T / name / "zyl" / "old");
                 SetMode(T / name, kOwn);
                 SetMode(T / name / "zyl", kOwn);
                 SetMode(T, kShared);
                 // An earlier process's abandoned directory in the root that
                 // stands in: found and swept there.
                 fs::path cache = T.parent_path() / "home" / ".cache";
                 PlantOld(cache / "zyl-tmp" / "zyl" / "old");
                 for (const fs::path& level : {cache, cache / "zyl-tmp", cache / "zyl-tmp" / "zyl"})
                     SetMode(level, kOwn);
                 return std::vector<fs::path>{T / name, T / name / "zyl", T / name / "zyl" / "old",
                                              T / name / "zyl" / "old" / "kept.txt"};
             },
             homeSweepRoot,
             L"OWN",
             L"another user",
             {homeSweepRoot + L"/old"},
             false,
             L"HOME/.cache/zyl-tmp/"});
    }
    struct Plant {
        const char* label;
        const char* problem;
        std::function<void(const fs::path& planted, const fs::path& S)> make;
    };
    const Plant plants[] = {
        {"a file", "not a directory",
         [](const fs::path& planted, const fs::path&) { std::ofstream(planted) << "theirs"; }},
        {"a link to a sentinel directory", "symbolic link",
         [](const fs::path& planted, const fs::path& S) {
             PlantOld(S / "zyl" / "old");
             fs::create_directory_symlink(S, planted);
         }},
        {"a FIFO", "not a directory",
         [](const fs::path& planted, const fs::path&) {
             EXPECT_TRUE(Shell("mkfifo " + Quoted(planted)));
         }},
    };
    for (const Plant& plant : plants) {
        cases.push_back(
            {plant.label,
             "tmpdir",
             true,
             true,
             [make = plant.make](const fs::path& T, const fs::path& S, const std::wstring& name) {
                 make(T / name, S);
                 SetMode(T, kShared);
                 return std::vector<fs::path>{T / name};
             },
             homeSweepRoot,
             L"OWN",
             FromUtf8(plant.problem),
             {},
             false,
             L"HOME/.cache/zyl-tmp/"});
    }
    cases.push_back({"the user's own private root of mode 0775: the runtime directory stands in",
                     "tmpdir",
                     true,
                     false,
                     [](const fs::path& T, const fs::path&, const std::wstring& name) {
                         fs::create_directories(T / name);
                         SetMode(T / name, fs::perms::owner_all | fs::perms::group_all |
                                               fs::perms::others_read | fs::perms::others_exec);
                         SetMode(T, kShared);
                         return std::vector<fs::path>{};
                     },
                     L"RUNTIME/zyl/zyl",
                     L"OWN",
                     L"group or others",
                     {},
                     true,
                     L"RUNTIME/zyl/"});
    // A runtime directory that is not the user's alone is passed over for the home.
    for (bool othersOwn : {false, true}) {
        cases.push_back({othersOwn ? "a runtime directory of another user's: the home stands in"
                                   : "a runtime directory of mode 0777: the home stands in",
                         "tmpdir",
                         true,
                         true,
                         [othersOwn](const fs::path& T, const fs::path&, const std::wstring& name) {
                             std::ofstream(T / name) << "theirs";
                             SetMode(T, kShared);
                             fs::path runtime = T.parent_path() / "runtime";
                             if (!othersOwn)
                                 SetMode(runtime, fs::perms::all);
                             return othersOwn ? std::vector<fs::path>{T / name, runtime}
                                              : std::vector<fs::path>{T / name};
                         },
                         homeSweepRoot,
                         L"OWN",
                         L"not a directory",
                         {},
                         true,
                         L"HOME/.cache/zyl-tmp/"});
    }
    cases.push_back({"the root that would stand in is refused too: no storage, both named",
                     "tmpdir",
                     true,
                     true,
                     [](const fs::path& T, const fs::path& S, const std::wstring& name) {
                         std::ofstream(T / name) << "theirs";
                         SetMode(T, kShared);
                         fs::path cache = T.parent_path() / "home" / ".cache";
                         fs::create_directories(cache);
                         SetMode(cache, kOwn);
                         fs::create_directory_symlink(S, cache / "zyl-tmp");
                         return std::vector<fs::path>{T / name};
                     },
                     L"",
                     L"OWN",
                     L"symbolic link",
                     {},
                     false,
                     L"HOME/.cache/zyl-tmp"});
    cases.push_back({"markers that are a FIFO and a link to a sentinel file",
                     "app",
                     true,
                     false,
                     [](const fs::path& T, const fs::path& S, const std::wstring&) {
                         std::ofstream(S / "target.txt") << "must stay";
                         fs::create_directories(T / "zyl" / "fifo");
                         fs::create_directories(T / "zyl" / "link");
                         EXPECT_TRUE(Shell("mkfifo " + Quoted(T / "zyl" / "fifo" / "wip")));
                         fs::create_symlink(S / "target.txt", T / "zyl" / "link" / "wip");
                         SetMode(T / "zyl", kOwn);
                         return std::vector<fs::path>{};
                     },
                     L"zyl",
                     L"",
                     L"",
                     {L"zyl/fifo", L"zyl/link"}});
    cases.push_back({"a marker that is a directory",
                     "app",
                     false,
                     false,
                     [](const fs::path& T, const fs::path&, const std::wstring&) {
                         PlantOld(T / "zyl" / "dir" / "wip");
                         return std::vector<fs::path>{};
                     },
                     L"zyl",
                     L"",
                     L"",
                     {L"zyl/dir"}});
    cases.push_back(
        {"a planted name that a path would read as leading out of the root: swept inside it",
         "app",
         true,
         false,
         [](const fs::path& T, const fs::path& S, const std::wstring&) {
             std::ofstream(S / "kept.txt") << "must stay";
             fs::create_directories(T / "zyl" / "..\\..\\sentinel");
             SetMode(T / "zyl", kOwn);
             return std::vector<fs::path>{};
         },
         L"zyl",
         L"",
         L"",
         {L"zyl/..\\..\\sentinel"}});
    cases.push_back({"a fresh temp root: the sweep root is made for the user alone",
                     "app",
                     false,
                     false,
                     [](const fs::path&, const fs::path&, const std::wstring&) {
                         return std::vector<fs::path>{};
                     },
                     L"zyl",
                     L"",
                     L"",
                     {},
                     false,
                     L"",
                     true});
    if (!kPosix) {
        // Windows checks the sweep root in the temp root itself, by its owner and access
        // rules, and a private root in the user's profile stands in for one that is refused,
        // where POSIX refuses it (a temp root that others cannot write to is the user's own
        // there; see the rows above). Nothing is made under the refused name.
        const std::wstring localSweepRoot = L"LOCAL/zyl-tmp/zyl";
        cases.push_back({"the sweep root a file: a private root in the profile stands in",
                         "app",
                         false,
                         false,
                         [](const fs::path& T, const fs::path&, const std::wstring&) {
                             std::ofstream(T / "zyl") << "theirs";
                             return std::vector<fs::path>{};
                         },
                         localSweepRoot,
                         L"zyl",
                         L"not a directory",
                         {},
                         false,
                         L"LOCAL/zyl-tmp/",
                         true});
        cases.push_back(
            {"the sweep root open to everyone by its access rules: the profile stands in",
             "app",
             false,
             false,
             [](const fs::path& T, const fs::path&, const std::wstring&) {
                 PlantOld(T / "zyl" / "old");
                 EXPECT_EQ(OpenToEveryone(T / "zyl"), "");
                 // An earlier process's abandoned directory in the root that stands in:
                 // found and swept there.
                 PlantOld(T.parent_path() / "local" / "zyl-tmp" / "zyl" / "old");
                 return std::vector<fs::path>{};
             },
             localSweepRoot,
             L"zyl",
             L"access rules that let other users change it",
             {localSweepRoot + L"/old"},
             false,
             L"LOCAL/zyl-tmp/",
             false,
             [](const fs::path& probe) {
                 fs::create_directories(probe);
                 return OpenToEveryone(probe);
             }});
        cases.push_back({"the sweep root a junction to a sentinel directory: the profile "
                         "stands in",
                         "app",
                         false,
                         false,
                         [](const fs::path& T, const fs::path& S, const std::wstring&) {
                             PlantOld(S / "old");
                             EXPECT_EQ(MakeDirectoryLink(T / "zyl", S), "");
                             return std::vector<fs::path>{};
                         },
                         localSweepRoot,
                         L"zyl",
                         L"junction or symbolic link",
                         {},
                         false,
                         L"LOCAL/zyl-tmp/",
                         true,
                         [](const fs::path& probe) {
                             fs::create_directories(probe / "target");
                             return MakeDirectoryLink(probe / "link", probe / "target");
                         }});
    }
    return cases;
}

// Sets the last write of every directory under the root an hour back, past the grace.
void BackdateAll(const fs::path& root) {
    // Has to run after a row is built, because creating an entry renews the time of the directory
    // that holds it. The root itself keeps its time, and links are neither followed nor changed.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory() && !it->is_symlink()) {
            // The platform's call reads "\" as a separator: such a name is set directly. A
            // failure shows as a directory that the sweep leaves.
            std::error_code ignored;
            if (it->path().filename().native().find('\\') == fs::path::string_type::npos)
                BackdateQuietly(it->path());
            else
                fs::last_write_time(
                    it->path(), fs::file_time_type::clock::now() - std::chrono::hours(1), ignored);
        }
}

// Puts the user's directory name in place of the first `OWN`: with `zyl-65534`, `OWN/zyl/old`
// becomes `zyl-65534/zyl/old`. A text without it, such as `zyl/fifo`, comes back unchanged.
std::wstring Replaced(std::wstring text, const std::wstring& own) {
    std::size_t at = text.find(L"OWN");
    if (at != std::wstring::npos)
        text.replace(at, 3, own);
    return text;
}

// A row's path: under H, L or R when it starts with HOME/, LOCAL/ or RUNTIME/, otherwise
// under T. One under L is written as the module writes it: the variable's text, then its
// steps with the system's separator.
fs::path Resolved(const std::wstring& text, const fs::path& T, const std::wstring& own) {
    const std::wstring local = L"LOCAL/";
    if (text.rfind(local, 0) == 0) {
        const auto separator = static_cast<wchar_t>(fs::path::preferred_separator);
        std::wstring steps = text.substr(local.size());
        for (wchar_t& unit : steps)
            if (unit == L'/')
                unit = separator;
        return (T.parent_path() / "local").wstring() + separator + steps;
    }
    for (const wchar_t* place : {L"HOME/", L"RUNTIME/"}) {
        std::wstring prefix = place;
        if (text.rfind(prefix, 0) == 0)
            return (T.parent_path() / (prefix == L"HOME/" ? "home" : "runtime")).wstring() + L"/" +
                   text.substr(prefix.size());
    }
    return T / Replaced(text, own);
}

#ifdef _WIN32
long ThisUser() {
    return 0; // owners are compared on POSIX only
}
#else
long ThisUser() {
    return static_cast<long>(getuid());
}
#endif

// The user's activated directory is the user's own, 0700, and lies under no directory
// of the other user's; below the case's directory every level is the user's.
void ExpectOwnStorage(const StorageReport& seen, const fs::path& base, long user, long other) {
    if (!kPosix)
        return;
    ASSERT_FALSE(seen.levels.empty()) << "no levels reported";
    EXPECT_EQ(seen.levels.front().path, FsPath(seen.activated).parent_path());
    EXPECT_EQ(seen.levels.front().owner, user);
    EXPECT_EQ(seen.levels.front().mode, 0700u) << seen.levels.front().path.string();
    for (const StorageReport::Level& level : seen.levels) {
        bool inCase = (level.path.string() + "/").rfind(base.string() + "/", 0) == 0;
        if (inCase && level.path != base) {
            EXPECT_EQ(level.owner, user) << "not the user's: " << level.path.string();
        } else if (other != 0) {
            EXPECT_NE(level.owner, other) << "the other user's: " << level.path.string();
        }
    }
}

class SharedRootTest : public TempStoreTest {
protected:
    // Every case as the user given. The cases that plant another user's entries need to
    // give them away; where this process cannot, they are named and the test is skipped
    // after the others ran.
    void RunCases(const RunAs& user) {
        bool canGiveAway = true;
        {
            WriteFile(L"probe-owner");
            canGiveAway = GiveTo(FsPath(At(L"probe-owner")), kNobody);
        }
        std::string runUser = user.nobody ? kNobody : "";
        std::string otherUser = user.nobody ? "0" : kNobody;
        zyl::platform::WideText ownName;
        std::wstring own;
        if (user.nobody)
            own = L"zyl-65534";
        else if (zyl::platform::PrivateRootName(ownName))
            own = ownName.Text();
        std::vector<std::string> notRun;
        std::vector<std::string> unavailable;
        int index = 0;
        for (const Case& row : Cases()) {
            SCOPED_TRACE(std::string(user.label) + ": " + row.label);
            ++index;
            if (row.posixOnly && !kPosix)
                continue;
            if (row.needsAnother && !canGiveAway) {
                notRun.push_back(row.label);
                continue;
            }
            fs::path base = FsPath(At(L"case" + std::to_wstring(index)));
            if (row.unavailable) {
                std::string why = row.unavailable(base / "probe");
                if (!why.empty()) {
                    unavailable.push_back(std::string(row.label) + ": " + why);
                    continue;
                }
            }
            fs::path T = base / "root";
            fs::path S = base / "sentinel";
            fs::create_directories(T);
            fs::create_directories(S);
            // The places that may stand in for a refused private root are the case's own.
            std::vector<std::wstring> environment = {L"HOME=" + (base / "home").wstring(),
                                                     L"LOCALAPPDATA=" + (base / "local").wstring(),
                                                     L"XDG_RUNTIME_DIR="};
            fs::create_directories(base / "home");
            fs::create_directories(base / "local");
            SetMode(base / "home", kOwn);
            if (row.runtime) {
                fs::create_directories(base / "runtime");
                SetMode(base / "runtime", kOwn);
                environment.back() += (base / "runtime").wstring();
            }
            std::vector<fs::path> others = row.build(T, S, own);
            if (user.nobody) {
                ASSERT_TRUE(Shell("chown -R -h " + runUser + " " + Quoted(base)));
            }
            for (const fs::path& entry : others)
                ASSERT_TRUE(GiveTo(entry, otherUser)) << entry.string();
            BackdateAll(base);

            // What must stay whole: the sentinel, and every entry of the root but those
            // that the sweep is to take and the user's own sweep root, which it may fill.
            std::map<std::string, std::string> sentinel = Snapshot(S);
            std::map<std::string, std::string> kept;
            for (const auto& [name, description] : Snapshot(T)) {
                bool mayChange =
                    name == "." ||
                    (!row.usedSweepRoot.empty() &&
                     (name + "/").rfind(Show(Replaced(row.usedSweepRoot, own)) + "/", 0) == 0);
                for (const std::wstring& swept : row.swept)
                    mayChange =
                        mayChange || (name + "/").rfind(Show(Replaced(swept, own)) + "/", 0) == 0;
                if (!mayChange)
                    kept[name] = description;
            }

            std::wstring root = T.wstring() + L"/";
            StorageReport seen;
            if (!RunStorage(user.nobody, row.kind, root, base / "report", environment, seen))
                continue;
            EXPECT_EQ(Snapshot(S), sentinel) << "the sentinel changed";
            std::map<std::string, std::string> after = Snapshot(T);
            for (const auto& [name, description] : kept) {
                auto found = after.find(name);
                EXPECT_TRUE(found != after.end() && found->second == description)
                    << "changed in the root: " << name;
            }
            for (const std::wstring& swept : row.swept)
                EXPECT_FALSE(fs::exists(fs::symlink_status(Resolved(swept, T, own))))
                    << "not swept: " << Show(swept);

            // A refused root is named in every message, with what is wrong with it, and so
            // is the private root that stands in for it.
            std::vector<std::wstring> named;
            if (!row.refused.empty())
                named = {root + Replaced(row.refused, own), row.problem};
            if (!row.privateRoot.empty())
                named.push_back(Resolved(row.privateRoot, T, own).wstring());
            for (const std::wstring& message : {seen.activationMessage, seen.sweepMessage})
                for (const std::wstring& words : named)
                    EXPECT_NE(message.find(words), std::wstring::npos)
                        << Show(message) << " does not name " << Show(words);
            EXPECT_EQ(seen.activationMessages, named.empty() ? 0 : 1)
                << Show(seen.activationMessage);
            EXPECT_EQ(seen.sweepMessages, named.empty() ? 0 : 1) << Show(seen.sweepMessage);
            if (row.usedSweepRoot.empty()) {
                EXPECT_TRUE(seen.activated.empty()) << Show(seen.activated);
            } else {
                fs::path parent = Resolved(row.usedSweepRoot, T, own);
                EXPECT_EQ(FsPath(seen.activated).parent_path().parent_path(), parent)
                    << Show(seen.activated);
                EXPECT_EQ(FsPath(seen.file).parent_path(), FsPath(seen.activated).parent_path())
                    << Show(seen.file);
            }
            // Wine leaves the others' reading of a directory as it was when rules that leave
            // them out are set on it later; it shows them left out only for a directory made
            // under such rules, as the activated directory is in a sweep root that the module
            // made.
            bool showable = kPosix || row.madePrivate || !RunningUnderWine();
            if (!seen.activated.empty() && showable) {
                EXPECT_EQ(seen.othersInActivated, "") << "others may reach the activated directory";
            }
            if (row.madePrivate && !seen.activated.empty()) {
                EXPECT_EQ(OthersWhoMayReach(Resolved(row.usedSweepRoot, T, own)), "")
                    << "others may reach the sweep root";
                if (!row.privateRoot.empty()) {
                    EXPECT_EQ(OthersWhoMayReach(Resolved(row.privateRoot, T, own)), "")
                        << "others may reach the private root";
                }
            }
            if (!row.privateRoot.empty()) {
                // Nothing of the user's went into the root that another user controls.
                for (const auto& [name, description] : after)
                    EXPECT_TRUE(name == "." || kept.count(name)) << "made in the root: " << name;
                if (!seen.activated.empty())
                    ExpectOwnStorage(seen, base, user.nobody ? 65534 : ThisUser(),
                                     user.nobody ? 0 : 65534);
            }
        }
        std::string why;
        if (!notRun.empty()) {
            why = "this process cannot give an entry to another user (not root), so these cases "
                  "did not run:";
            for (const std::string& name : notRun)
                why += "\n  " + name;
        }
        if (!unavailable.empty()) {
            why += std::string(why.empty() ? "" : "\n") +
                   "this system cannot plant what these cases need:";
            for (const std::string& name : unavailable)
                why += "\n  " + name;
        }
        if (!why.empty())
            GTEST_SKIP() << why;
    }
};

TEST_F(SharedRootTest, EachCaseAsThisProcessesUser) {
    RunCases({"this user", false});
}

TEST_F(SharedRootTest, EachCaseAsAnOrdinaryUser) {
    if (!kPosix)
        GTEST_SKIP() << "a second user is POSIX's here: wine runs every program as one user, so "
                        "neither a sweep root nor a stand-in of another user's can be planted "
                        "(wine keeps no owner that a program sets)";
    WriteFile(L"probe-owner");
    if (!GiveTo(FsPath(At(L"probe-owner")), kNobody))
        GTEST_SKIP() << "the tests do not run as root, so they cannot become the nobody user";
    if (NobodyRunner().empty())
        GTEST_SKIP() << "neither setpriv nor runuser is installed to run a case as nobody";
    RunCases({"as nobody", true});
}

// A private root that stands in for a planted one is the same for every process of the
// user: a later process finds, and sweeps, what a killed earlier one left there. POSIX:
// another user plants the user's own name in a shared $TMPDIR. Windows: the sweep root's
// name in a temp root of the host's is planted as a file, refused whoever planted it (wine
// has one user to plant it with).
TEST_F(SharedRootTest, TheRootThatStandsInIsSharedByTheUsersProcessesAndSwept) {
    if (kPosix) {
        WriteFile(L"probe-owner");
        if (!GiveTo(FsPath(At(L"probe-owner")), kNobody))
            GTEST_SKIP() << "the tests do not run as root, so no other user can plant the name";
    }
    std::vector<RunAs> users = {RunAs{"this user", false}};
    if (kPosix)
        users.push_back(RunAs{"as nobody", true});
    for (const RunAs& user : users) {
        SCOPED_TRACE(user.label);
        if (user.nobody && NobodyRunner().empty())
            continue; // said by EachCaseAsAnOrdinaryUser
        zyl::platform::WideText ownName;
        ASSERT_TRUE(zyl::platform::PrivateRootName(ownName));
        std::wstring own = user.nobody ? L"zyl-65534" : ownName.Text();
        std::wstring planted = kPosix ? own : L"zyl";
        fs::path base = FsPath(At(user.nobody ? L"nobody" : L"self"));
        fs::path T = base / "root";
        fs::create_directories(T);
        fs::create_directories(base / "home");
        fs::create_directories(base / "local");
        SetMode(base / "home", kOwn);
        std::ofstream(T / planted) << "planted";
        if (user.nobody) {
            ASSERT_TRUE(Shell("chown -R " + std::string(kNobody) + " " + Quoted(base)));
        }
        if (kPosix) {
            ASSERT_TRUE(GiveTo(T / own, user.nobody ? "0" : kNobody));
            SetMode(T, kShared);
        }
        std::vector<std::wstring> environment = {L"HOME=" + (base / "home").wstring(),
                                                 L"LOCALAPPDATA=" + (base / "local").wstring(),
                                                 L"XDG_RUNTIME_DIR=", L"TMPDIR=" + T.wstring()};
        // POSIX gives the root as $TMPDIR (the holder's "" is the platform's root); Windows
        // as the host's.
        std::string kind = kPosix ? "tmpdir" : "app";
        std::wstring root = kPosix ? T.wstring() : T.wstring() + L"/";
        fs::path standIn = kPosix ? base / "home" / ".cache" / "zyl-tmp" / "zyl"
                                  : base / "local" / "zyl-tmp" / "zyl";

        // The first process: its directory is in the root that stands in; it is killed.
        ChildProcess holder;
        fs::path ready = base / "ready";
        std::vector<std::wstring> arguments = environment;
        arguments.insert(arguments.end(),
                         {L"holder", kPosix ? std::wstring() : root, ready.wstring()});
        ASSERT_TRUE(StartAs(holder, user.nobody, arguments));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(ready)) << "the first process never got ready";
        std::string line;
        std::ifstream lines(ready);
        std::getline(lines, line);
        fs::path first = FsPath(FromUtf8(line)).parent_path();
        EXPECT_EQ(first.parent_path(), standIn);
        ASSERT_TRUE(holder.Kill());
        Backdate(first);

        // The second process of the same user: its directory lies beside the first's, and its
        // sweep takes the first's.
        StorageReport seen;
        ASSERT_TRUE(RunStorage(user.nobody, kind, root, base / "report", environment, seen));
        EXPECT_EQ(FsPath(seen.activated).parent_path().parent_path(), first.parent_path())
            << Show(seen.activated);
        EXPECT_FALSE(fs::exists(first)) << "the first process's directory was not swept";
        EXPECT_EQ(ReadText(T / planted), "planted");
        EXPECT_EQ(std::distance(fs::directory_iterator(T), fs::directory_iterator()), 1);
    }
}

// The targets of the descriptors that a started program holds (Linux).
std::vector<std::string> DescriptorsOf(const fs::path& report) {
    std::vector<std::string> targets;
    std::ifstream in(report);
    // Each line is a descriptor, a space and its target: `3 /tmp/x` gives `/tmp/x`, and later
    // spaces stay in the target. Without a space `find` returns npos, npos + 1 wraps to 0, and the
    // whole line is kept.
    for (std::string line; std::getline(in, line);)
        targets.push_back(line.substr(line.find(' ') + 1));
    return targets;
}

TEST_F(SharedRootTest, AStartedProgramHoldsNoneOfTheHandlersFiles) {
    if (!kPosix || !fs::is_directory("/proc/self/fd"))
        GTEST_SKIP() << "descriptors are listed through Linux's /proc/self/fd; the Windows case "
                        "is AStartedProgramDoesNotKeepAnEndedOwnersDirectoryLive";
    ZYLFileHandler handler;
    Sys::InstallFileHandler(&handler);
    std::wstring directory = Take(handler.GetActivatedTempDir());
    KString name;
    ASSERT_TRUE(handler.TempFileName(name));
    KString kept = KAt(L"kept.bin");
    KString temporary = KAt(L"temporary.bin");
    // The streams are released through their own Delete, hence the custom deleter. Declared after
    // the handler, they are destroyed before it. One is opened with true and one with false, so
    // both ways of opening are covered.
    std::unique_ptr<IBinaryIOHandler, void (*)(IBinaryIOHandler*)> keptStream(
        handler.NewBinaryIOHandler(kept, true), [](IBinaryIOHandler* s) { s->Delete(); });
    std::unique_ptr<IBinaryIOHandler, void (*)(IBinaryIOHandler*)> temporaryStream(
        handler.NewBinaryIOHandler(temporary, false), [](IBinaryIOHandler* s) { s->Delete(); });
    ASSERT_TRUE(keptStream && temporaryStream);

    // The test means something only while this process holds files in the scratch.
    const std::string scratch = FsPath(Root()).parent_path().string();
    int held = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // Adds 1 when the target begins with the scratch path. A descriptor whose link cannot be
        // read gives an empty path and adds nothing.
        held += fs::read_symlink(entry.path(), error).string().rfind(scratch, 0) == 0;
    }
    ASSERT_GE(held, 3) << "the marker, the activated directory and the streams";

    ChildProcess child;
    fs::path report = FsPath(At(L"descriptors"));
    // The streams and the activated directory are still open at this point, so the child would
    // inherit whatever descriptors were not kept from it.
    ASSERT_TRUE(StartHelper(child, {L"descriptors", report.wstring()}));
    int exitCode = -1;
    ASSERT_TRUE(child.Wait(kChildMilliseconds, exitCode));
    ASSERT_EQ(exitCode, 0);
    std::vector<std::string> targets = DescriptorsOf(report);
    // An empty report would let the loop below pass without checking anything.
    EXPECT_FALSE(targets.empty());
    for (const std::string& target : targets)
        EXPECT_NE(target.rfind(scratch, 0), 0u) << "the program holds " << target;
}

TEST_F(SharedRootTest, AStartedProgramDoesNotKeepAnEndedOwnersDirectoryLive) {
    ChildProcess parent;
    fs::path ready = FsPath(At(L"parent-ready"));
    fs::path stop = FsPath(At(L"stop"));
    ASSERT_TRUE(StartHelper(parent, {L"parent", TempRoot(), ready.wstring(), stop.wstring()}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(ready)) << "the owner never got ready";
    std::string line;
    std::ifstream lines(ready);
    std::getline(lines, line);
    fs::path owned = FsPath(FromUtf8(line));

    // The owner ends without a chance to clean up; the program it started still runs.
    ASSERT_TRUE(parent.Kill());
    Backdate(owned);
    ZYLFileHandler handler;
    Sys::InstallFileHandler(&handler);
    handler.ClearTempDirectory();
    bool gone = !fs::exists(owned);
    std::ofstream(stop) << "stop";
    // The sleeper sees the stop file within its step; its exit is nobody's to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(gone) << "the program that the owner started kept " << owned.string() << " live";
}

} // namespace
} // namespace zyltest
