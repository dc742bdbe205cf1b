// The entry of every DLL of this build. At load it runs the DLL's static constructors and
// then its own DllMain, if it has one; at unload the DllMain and then, in reverse order,
// the destructors of its static objects, which atexit registered while they were built.
// A DLL keeps its own table of them, as Microsoft's runtime does, so they run when the DLL
// goes and never after its code is gone.
#include "Startup.h"

extern "C" int __stdcall DllMain(void* instance, unsigned long reason, void* reserved);
extern "C" int __stdcall zyl_DefaultDllMain(void*, unsigned long, void*) {
    return 1;
}
// A DLL without a DllMain of its own gets the default one.
#pragma comment(linker, "/alternatename:DllMain=zyl_DefaultDllMain")

namespace {

constexpr unsigned long kProcessDetach = 0, kProcessAttach = 1;

_onexit_table_t gExitTable;

} // namespace

extern "C" int __cdecl atexit(_PVFV function) {
    return _register_onexit_function(&gExitTable, reinterpret_cast<_onexit_t>(function)) == 0 ? 0
                                                                                              : -1;
}

extern "C" int __stdcall _DllMainCRTStartup(void* instance, unsigned long reason, void* reserved) {
    if (reason == kProcessAttach) {
        __security_init_cookie();
        if (_initialize_onexit_table(&gExitTable) != 0)
            return 0;
        zyl::msvc::RunConstructors();
        return DllMain(instance, reason, reserved);
    }
    int result = DllMain(instance, reason, reserved);
    if (reason == kProcessDetach)
        _execute_onexit_table(&gExitTable);
    return result;
}
