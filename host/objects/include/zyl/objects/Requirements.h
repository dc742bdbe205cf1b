#pragma once

// What these headers need of the compiler that builds a host, said before anything else
// fails. Microsoft's compiler keeps __cplusplus at 199711L unless /Zc:__cplusplus is given,
// and tells the language in _MSVC_LANG.
#if defined(_MSVC_LANG)
static_assert(_MSVC_LANG >= 201703L, "ZYL needs C++17 or later: compile with /std:c++17");
#else
static_assert(__cplusplus >= 201703L,
              "ZYL needs C++17 or later: compile with -std=c++17 (or gnu++17, or later)");
#endif

// The Windows DLLs use the release DLL C runtime (/MD) and hand the host FILE* streams and
// text that it frees; the debug one (/MDd: _DEBUG with _DLL) is another runtime with
// another heap.
#if defined(_MSC_VER) && defined(_DLL) && defined(_DEBUG)
static_assert(false, "ZYL's DLLs need a host built with /MD, not /MDd: the release "
                     "C runtime, in Debug builds too");
#endif
