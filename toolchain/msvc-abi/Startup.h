#pragma once

// What the start-up code of this build calls in the Universal C Runtime, declared here
// because no header of mingw-w64 declares all of it.
#include <corecrt.h>
#include <corecrt_startup.h>

extern "C" {

// Runs each non-null function pointer in [first, last).
__declspec(dllimport) void __cdecl _initterm(_PVFV* first, _PVFV* last);

enum _crt_argv_mode { _crt_argv_no_arguments, _crt_argv_unexpanded_arguments };
enum _crt_app_type { _crt_unknown_app, _crt_console_app, _crt_gui_app };
__declspec(dllimport) int __cdecl _configure_narrow_argv(_crt_argv_mode mode);
__declspec(dllimport) int __cdecl _configure_wide_argv(_crt_argv_mode mode);
__declspec(dllimport) int __cdecl _initialize_narrow_environment();
__declspec(dllimport) int __cdecl _initialize_wide_environment();
__declspec(dllimport) void __cdecl _set_app_type(_crt_app_type type);
__declspec(dllimport) char** __cdecl _get_initial_narrow_environment();
__declspec(dllimport) wchar_t** __cdecl _get_initial_wide_environment();

// Makes this binary's stack cookie (SecurityCookie.cpp), before any stack-protected function
// runs; the entry points call it first.
void __cdecl __security_init_cookie();

} // extern "C"

namespace zyl::msvc {

// Runs the static constructors of this binary, in the order the compiler placed them.
void RunConstructors() noexcept;

} // namespace zyl::msvc
