// The entry of a program with wmain: the command line as wide text, otherwise as the
// narrow entry does.
#include <cstdlib>

#include "Startup.h"

extern "C" int wmain(int argc, wchar_t** argv);

extern "C" void wmainCRTStartup() {
    __security_init_cookie();
    _set_app_type(_crt_console_app);
    if (_configure_wide_argv(_crt_argv_unexpanded_arguments) != 0 ||
        _initialize_wide_environment() != 0)
        std::exit(255);
    zyl::msvc::RunConstructors();
    std::exit(wmain(*__p___argc(), *__p___wargv()));
}
