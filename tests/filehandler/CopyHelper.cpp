// The helper children of the copy tests. They run outside any test, so they report through
// their exit code and standard error.
#include "filehandler/CopyHelper.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "ZYLFileHandler.h"
#include "support/Faults.h"
#include "support/SelfStart.h"
#include "support/Text.h"

namespace zyltest {
namespace {

ZYL::Objects::KString Path(const char* text) {
    return ZYL::Objects::KString(FromUtf8(text).c_str());
}

// Turns true into exit code 0 and false into 1, which leaves 2 for failures before the copy.
int Copy(const char* source, const char* target) {
    ZYL::Devices::ZYLFileHandler handler;
    return handler.DoFileCopy(Path(source), Path(target)) ? 0 : 1;
}

int Link(const char* text, const char* link) {
    std::error_code error;
    std::filesystem::create_symlink(text, link, error);
    if (error)
        std::fprintf(stderr, "%s: cannot plant %s: %s\n", kCopyHelperFlag, link,
                     error.message().c_str());
    return error ? 1 : 0;
}

// The other side of a race with a copy: the directory is swapped for a link and back.
int Swap(const std::filesystem::path& directory, const std::filesystem::path& away,
         const std::filesystem::path& target, long milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    long rounds = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code error;
        std::filesystem::rename(directory, away, error);
        if (error)
            break;
        std::filesystem::create_symlink(target, directory, error);
        std::this_thread::yield();
        std::filesystem::remove(directory, error);
        std::filesystem::rename(away, directory, error);
        if (error)
            break;
        ++rounds;
    }
    return rounds > 0 ? 0 : 1;
}

} // namespace

int RunCopyHelper(int argc, char** argv) {
    std::string role = argc >= 1 ? argv[0] : "";
    if (role == "copy" && argc == 3)
        return Copy(argv[1], argv[2]);
    bool asAccount = (role == "copy-as" && argc == 5) || (role == "link-as" && argc == 5) ||
                     (role == "swap-as" && argc == 7);
    if (asAccount) {
        std::string why;
        if (!BecomeAccount(Owner{std::atol(argv[1]), std::atol(argv[2])}, &why)) {
            std::fprintf(stderr, "%s: %s\n", kCopyHelperFlag, why.c_str());
            return 2;
        }
        if (role == "copy-as")
            return Copy(argv[3], argv[4]);
        if (role == "link-as")
            return Link(argv[3], argv[4]);
        return Swap(argv[3], argv[4], argv[5], std::atol(argv[6]));
    }
    std::fprintf(stderr,
                 "%s: copy SOURCE TARGET | copy-as USER GROUP SOURCE TARGET | link-as USER "
                 "GROUP TEXT LINK | swap-as USER GROUP DIRECTORY AWAY TARGET MILLISECONDS\n",
                 kCopyHelperFlag);
    return 2;
}

bool StartCopyHelper(zyl::platform::ChildProcess& child, std::vector<std::wstring> arguments) {
    return StartSelf(child, kCopyHelperFlag, std::move(arguments));
}

} // namespace zyltest
