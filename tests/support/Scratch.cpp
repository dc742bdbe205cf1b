/*
 * Gives each test a uniquely named directory under the system's temporary directory and removes it
 * afterwards. SetUp derives both mPath, to which the file helpers join their relative names, and
 * mRoot, the same place as wide text with a final "/", so it must run before any helper is used.
 */
#include "support/Scratch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "support/Text.h"
#include "zyl/platform/Text.h"

namespace zyltest {
namespace fs = std::filesystem;

void ScratchTest::SetUp() {
    ModuleFixture::SetUp();
    std::random_device random;
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::wstringstream name;
    // The random number and the clock count together keep test programs that run at once apart;
    // create_directories accepts an existing directory without complaint, so a clash would go
    // unnoticed.
    name << L"zyltest-" << std::hex << random() << L"-" << stamp;
    mPath = fs::temp_directory_path() / name.str();
    fs::create_directories(mPath);
    mRoot = mPath.generic_wstring() + L"/";
}

void ScratchTest::TearDown() {
    std::error_code error;
    // With an error code a failed removal is reported as a test failure and does not throw, so the
    // base class still restores the module's state.
    fs::remove_all(mPath, error);
    EXPECT_FALSE(error) << "cannot remove the scratch directory: " << error.message();
    ModuleFixture::TearDown();
}

void ScratchTest::WriteFile(const std::wstring& relative, const std::string& content) const {
    fs::path file = mPath / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << "cannot write " << Show(relative);
}

void ScratchTest::MakeDirs(const std::wstring& relative) const {
    fs::create_directories(mPath / relative);
}

bool ScratchTest::Exists(const std::wstring& relative) const {
    std::error_code error;
    // The link itself is looked at, not its target, so a dangling link still exists.
    return fs::exists(fs::symlink_status(mPath / relative, error));
}

std::string ScratchTest::ReadFile(const std::wstring& relative) const {
    return ReadText(mPath / relative);
}

std::vector<std::wstring> ScratchTest::Names(const std::wstring& relative) const {
    std::vector<std::wstring> names;
    std::error_code error;
    // A directory that cannot be opened gives an end iterator, hence an empty list.
    for (const auto& entry : fs::directory_iterator(mPath / relative, error))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Show(const std::wstring& text) {
    zyl::platform::Utf8Text bytes;
    zyl::platform::ToUtf8(text.c_str(), bytes);
    return bytes.Text();
}

std::string Show(const ZYL::Objects::KString& text) {
    return Show(std::wstring(text.ToChars()));
}

} // namespace zyltest
