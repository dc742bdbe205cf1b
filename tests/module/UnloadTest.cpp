// A host that unloads the module right after copies: the module may still be closing the
// replaced targets' files on a thread of its own, whose code goes with the module. This
// program links the host libraries alone, so that unloading the module takes it out of the
// process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "ZYLDevices.h"
#include "ZYLObjects.h"
#include "support/ModulePath.h"
#include "support/Threads.h"
#include "zyl/platform/Module.h"

namespace {

namespace fs = std::filesystem;
using ZYL::Objects::KString;
using zyltest::ModulePath;

constexpr int kCopies = 40;

void Write(const fs::path& file, const char* content) {
    std::ofstream(file, std::ios::binary) << content;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(UnloadTest, UnloadingTheModuleRightAfterCopiesLeavesNoThreadOfIt) {
    fs::path scratch =
        fs::temp_directory_path() / ("zyl-unload-" + std::to_string(std::random_device()()));
    fs::create_directories(scratch);
    Write(scratch / "sentinel", "whole");
    for (int i = 0; i < kCopies; ++i) {
        Write(scratch / ("source" + std::to_string(i)), "new");
        Write(scratch / ("target" + std::to_string(i)), "old");
    }
    // ThreadSanitizer starts a thread of its own with the program's first: that one is
    // counted before.
    std::thread([] {}).join();
    int threads = zyltest::ThreadCount();
    {
        zyl::platform::LoadedModule module;
        ASSERT_TRUE(module.Load(ModulePath().c_str())) << module.Error();
        using Entry = bool (*)();
        auto initialize = reinterpret_cast<Entry>(module.Symbol("ZYLInitialize"));
        auto shutdown = reinterpret_cast<Entry>(module.Symbol("ZYLShutdown"));
        ASSERT_TRUE(initialize && shutdown && initialize());
        auto* handler = dynamic_cast<ZYL::Devices::IFileHandler*>(
            ZYL::Objects::ObjModel::Factory()->Object(ZYL::Objects::Intern(L"FileHandler")));
        ASSERT_NE(handler, nullptr);
        for (int i = 0; i < kCopies; ++i) {
            KString source((scratch / ("source" + std::to_string(i))).wstring().c_str());
            KString target((scratch / ("target" + std::to_string(i))).wstring().c_str());
            EXPECT_TRUE(handler->DoFileCopy(source, target));
        }
        EXPECT_TRUE(shutdown());
    }
    if (threads == 0)
        GTEST_SKIP() << "the system does not tell the threads of a process";
    EXPECT_EQ(zyltest::ThreadCount(), threads);
    for (int i = 0; i < kCopies; ++i)
        EXPECT_EQ(Read(scratch / ("target" + std::to_string(i))), "new");
    EXPECT_EQ(Read(scratch / "sentinel"), "whole");
    fs::remove_all(scratch);
}

} // namespace
