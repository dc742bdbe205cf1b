// The helper children of the cross-process tests. They run outside any test, so they
// report through their exit code and standard error.
#include "tempstore/TempHelper.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/Text.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;

constexpr int kWorkerRounds = 40;
constexpr int kHolderWaitSteps = 1200; // of 100 ms: the test kills the holder long before

std::wstring Wide(const char* text) {
    zyl::platform::WideText wide;
    zyl::platform::FromUtf8(text, std::strlen(text), wide);
    return wide.Text();
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Its own directory is backdated before each sweep, so that only the marker keeps the
// other workers' sweeps away from it, not the grace period.
int RunWorker(const std::wstring& root) {
    Sys::SetApplicationTempDirectory(KString(root.c_str()));
    int lost = 0;
    {
        ZYLFileHandler handler;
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
                if (ReadAll(file) != content) {
                    std::fprintf(stderr, "worker: lost %s\n", Show(file.wstring()).c_str());
                    ++lost;
                }
            }
        }
    }
    Sys::InstallFileHandler(nullptr);
    return lost == 0 ? 0 : 1;
}

int RunHolder(const std::wstring& root, const std::wstring& ready) {
    Sys::SetApplicationTempDirectory(KString(root.c_str()));
    ZYLFileHandler handler;
    Sys::InstallFileHandler(&handler);
    std::wstring directory = Take(handler.GetActivatedTempDir());
    KString name;
    if (directory.empty() || !handler.TempFileName(name))
        return 1;
    std::ofstream(FsPath(name.ToChars())) << "held";
    // Written aside and renamed, so the test never reads half a file.
    fs::path part = FsPath(ready + L".part");
    std::ofstream(part) << Show(directory) << "\n" << Show(name) << "\n";
    fs::rename(part, FsPath(ready));
    for (int step = 0; step < kHolderWaitSteps; ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 3;
}

} // namespace

int RunTempHelper(int argc, char** argv) {
    std::string role = argc >= 1 ? argv[0] : "";
    if (role == "worker" && argc == 2)
        return RunWorker(Wide(argv[1]));
    if (role == "holder" && argc == 3)
        return RunHolder(Wide(argv[1]), Wide(argv[2]));
    std::fprintf(stderr, "%s: worker TEMP_ROOT | holder TEMP_ROOT READY\n", kTempHelperFlag);
    return 2;
}

} // namespace zyltest
