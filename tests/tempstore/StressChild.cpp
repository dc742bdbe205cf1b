// One process of the temporary-storage stress run. Each round it checks that its live
// activated directory and every file in it are still there, whatever the other processes'
// sweeps did, and it reports its counts after every round, since it may be killed at any
// moment.
#include "tempstore/StressChild.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "support/PassingHandler.h"
#include "support/Text.h"
#include "tempstore/TempHelper.h"
#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/TempStorage.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;

// Bounds of one child: it ends when the stop file appears, at the latest after this many
// rounds.
constexpr int kStressRounds = 2000;
constexpr int kFilesPerRound = 2;
// Every this many rounds the child clears its registry and its activated directory.
constexpr int kRoundsPerClear = 5;

// Written aside and renamed, so the parent never reads half a report.
void WriteReport(const std::wstring& report, const StressCounts& counts) {
    fs::path part = FsPath(report + L".part");
    {
        std::ofstream out(part);
        out << counts.activations << ' ' << counts.filesWritten << ' ' << counts.sweeps << ' '
            << counts.lostDirectories << ' ' << counts.lostFiles << '\n';
    }
    std::error_code error;
    fs::rename(part, FsPath(report), error);
}

} // namespace

StressCounts& StressCounts::operator+=(const StressCounts& other) {
    activations += other.activations;
    filesWritten += other.filesWritten;
    sweeps += other.sweeps;
    lostDirectories += other.lostDirectories;
    lostFiles += other.lostFiles;
    return *this;
}

StressCounts ReadStressReport(const std::wstring& report) {
    StressCounts counts;
    std::ifstream in(FsPath(report));
    in >> counts.activations >> counts.filesWritten >> counts.sweeps >> counts.lostDirectories >>
        counts.lostFiles;
    return in ? counts : StressCounts();
}

int RunStressChild(const std::wstring& root, const std::wstring& report, const std::wstring& stop) {
    Sys::SetApplicationTempDirectory(KString(root.c_str()));
    StressCounts counts;
    {
        // Half the processes (by their id) work through a derived handler that passes every
        // path on: their sweeps list and delete through it, and must take no less care.
        ZYLFileHandler plain;
        PassingHandler passing;
        ZYLFileHandler& handler =
            zyl::platform::CurrentProcessId() % 2 ? static_cast<ZYLFileHandler&>(passing) : plain;
        Sys::InstallFileHandler(&handler);
        std::wstring directory;                              // the live one, once activated
        std::vector<std::pair<fs::path, std::string>> files; // made in it, with their content
        for (int round = 0; round < kStressRounds && !fs::exists(FsPath(stop)); ++round) {
            std::wstring now = Take(handler.GetActivatedTempDir());
            if (now.empty()) {
                std::fprintf(stderr, "stress: no activated directory in round %d\n", round);
                return 1;
            }
            if (now != directory) {
                // Only a Clear of its own may take the directory away.
                if (!directory.empty())
                    ++counts.lostDirectories;
                directory = now;
                files.clear();
                ++counts.activations;
            }
            for (int i = 0; i < kFilesPerRound; ++i) {
                KString name;
                if (!handler.TempFileName(name))
                    continue;
                std::string content =
                    "round " + std::to_string(round) + " file " + std::to_string(i);
                files.emplace_back(FsPath(name.ToChars()), content);
                std::ofstream(files.back().first, std::ios::binary) << content;
                ++counts.filesWritten;
                if (i == 0)
                    handler.RegisterTempFile(name);
            }
            // Aged past the grace period: only the marker keeps the others' sweeps away.
            BackdateQuietly(FsPath(directory));
            handler.ClearTempDirectory();
            ++counts.sweeps;
            for (const auto& [file, content] : files)
                if (ReadText(file) != content)
                    ++counts.lostFiles;
            if (!fs::is_directory(FsPath(directory))) {
                ++counts.lostDirectories;
                directory.clear(); // counted once: the next round activates anew
                files.clear();
            }
            if (round % kRoundsPerClear == kRoundsPerClear - 1) {
                if (!files.empty())
                    handler.UnregisterTempFile(KString(files.front().first.wstring().c_str()));
                handler.Clear();
                directory.clear();
                files.clear();
            }
            WriteReport(report, counts);
        }
    }
    Sys::InstallFileHandler(nullptr);
    WriteReport(report, counts);
    return 0;
}

} // namespace zyltest
