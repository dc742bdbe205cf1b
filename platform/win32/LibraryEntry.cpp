// The module's library entry point. It does no work of the module's own: the module starts
// no threads and keeps no per-thread state, so thread attach and detach notifications are
// switched off at process attach.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    return TRUE;
}
