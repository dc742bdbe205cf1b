// The module's library entry point. It does no work of the module's own: the module keeps
// no per-thread state, so thread attach and detach notifications are switched off at process
// attach; at detach it notes that the loader's lock may be held from now on, so that a
// handler destroyed then starts no thread.
#include <windows.h>

#include "ModuleDetach.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    else if (reason == DLL_PROCESS_DETACH)
        zyl::platform::win32::NoteModuleDetach();
    return TRUE;
}
