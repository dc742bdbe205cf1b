// The helper children of the copy tests. They run outside any test, so they report through
// their exit code and standard error.
#include "filehandler/CopyHelper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "ZYLFileHandler.h"
#include "support/Faults.h"
#include "support/SelfStart.h"
#include "zyl/platform/Text.h"

namespace zyltest {
namespace {

// Takes the argument's bytes as UTF-8 and widens them, since the handler's paths are wide text.
ZYL::Objects::KString Path(const char* text) {
    zyl::platform::WideText wide;
    zyl::platform::FromUtf8(text, std::strlen(text), wide);
    return ZYL::Objects::KString(wide.Text());
}

// Turns true into exit code 0 and false into 1, which leaves 2 for failures before the copy.
int Copy(const char* source, const char* target) {
    ZYL::Devices::ZYLFileHandler handler;
    return handler.DoFileCopy(Path(source), Path(target)) ? 0 : 1;
}

} // namespace

int RunCopyHelper(int argc, char** argv) {
    // argc counts the role too, so "copy a b" makes 3; without arguments the role is empty and the
    // usage text follows.
    std::string role = argc >= 1 ? argv[0] : "";
    if (role == "copy" && argc == 3)
        return Copy(argv[1], argv[2]);
    if (role == "copy-as" && argc == 5) {
        std::string why;
        // The account is taken on before the copy starts, so both paths are opened with its
        // rights; if that fails, nothing is copied.
        if (!BecomeAccount(Owner{std::atol(argv[1]), std::atol(argv[2])}, &why)) {
            std::fprintf(stderr, "%s: %s\n", kCopyHelperFlag, why.c_str());
            return 2;
        }
        return Copy(argv[3], argv[4]);
    }
    std::fprintf(stderr, "%s: copy SOURCE TARGET | copy-as USER GROUP SOURCE TARGET\n",
                 kCopyHelperFlag);
    return 2;
}

bool StartCopyHelper(zyl::platform::ChildProcess& child, std::vector<std::wstring> arguments) {
    return StartSelf(child, kCopyHelperFlag, std::move(arguments));
}

} // namespace zyltest
