/*
 * Tells wine from Windows by wine_get_version, a function that wine's ntdll.dll exports.
 */
#include "support/Wine.h"

#include "zyl/platform/Module.h"

namespace zyltest {

bool RunningUnderWine() {
#ifdef _WIN32
    zyl::platform::LoadedModule ntdll;
    return ntdll.Load(L"ntdll.dll") && ntdll.Symbol("wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace zyltest
