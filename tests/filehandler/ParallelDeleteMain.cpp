// The parallel delete test program's own main: the thread-limit test starts it again as a
// child that may start no thread.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "ZYLFileHandler.h"
#include "support/Faults.h"
#include "support/HelperMain.h"

namespace {

constexpr char kHelperFlag[] = "--delete-helper";

// delete-without-threads USER GROUP PATH: takes on the account's numbers (unless USER is
// -1), forbids new threads, and deletes the tree. Exits 0 when the delete gave true and the
// tree is gone, 1 when not, 2 when the child cannot be set up, 3 when a thread starts all
// the same (the limit does not bind here).
int RunDeleteHelper(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[0], "delete-without-threads") != 0) {
        std::fprintf(stderr, "%s delete-without-threads USER GROUP PATH\n", kHelperFlag);
        return 2;
    }
    std::string why;
    zyltest::Owner account{std::atol(argv[1]), std::atol(argv[2])};
    if ((account.user != -1 && !zyltest::BecomeAccount(account, &why)) ||
        !zyltest::ForbidNewThreads(&why)) {
        std::fprintf(stderr, "%s: %s\n", kHelperFlag, why.c_str());
        return 2;
    }
    try {
        std::thread([] {}).join();
        return 3;
    } catch (const std::system_error&) {
        // The limit binds: no thread of the delete can start either.
    }
    std::filesystem::path tree(argv[3]);
    bool removed;
    {
        ZYL::Devices::ZYLFileHandler handler;
        removed = handler.DeleteDirectory(ZYL::Objects::KString(tree.wstring().c_str()));
    }
    // Ends without the exit handlers: a leak checker's, which starts a thread of its own,
    // would fail under the limit and change the exit code.
    std::fflush(nullptr);
    std::_Exit(removed && !std::filesystem::exists(tree) ? 0 : 1);
}

} // namespace

int main(int argc, char** argv) {
    return zyltest::RunTestsOrHelper(argc, argv, kHelperFlag, RunDeleteHelper);
}
