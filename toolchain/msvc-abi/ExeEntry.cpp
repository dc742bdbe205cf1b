// The entry of a program with a narrow main: the C runtime takes the command line apart,
// the program's static constructors run, and main's result is the exit code. exit() runs
// what atexit registered.
#include <cstdlib>

#include "Startup.h"

extern "C" int main(int argc, char** argv);

extern "C" void mainCRTStartup() {
    __security_init_cookie();
    _set_app_type(_crt_console_app);
    if (_configure_narrow_argv(_crt_argv_unexpanded_arguments) != 0 ||
        _initialize_narrow_environment() != 0)
        std::exit(255);
    zyl::msvc::RunConstructors();
    std::exit(main(*__p___argc(), *__p___argv()));
}
