// A program's atexit: the C runtime's own table, which exit() runs.
#include "Startup.h"

extern "C" int __cdecl atexit(_PVFV function) {
    return _crt_atexit(function);
}
