# Cross-compiles 64-bit Windows binaries that speak Microsoft's C++ ABI: the decorated
# names, table layouts and runtime of hosts built with Microsoft's compiler. Debian's clang
# compiles for the msvc target against mingw-w64's C headers and libstdc++'s header-only
# parts; lld-link links against the Universal C Runtime's import library. Neither a C++
# runtime library nor Microsoft's start-up code exists here: the sources beside this file
# (README.md) supply the few pieces that the binaries need (entry points, static constructors, thread-local storage,
# the guards of static locals, operator new, the stack probe).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(ZYL_MSVC_ABI ON)

set(ZYL_MSVC_TARGET x86_64-pc-windows-msvc)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${ZYL_MSVC_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${ZYL_MSVC_TARGET})
set(CMAKE_RC_COMPILER llvm-rc)
set(CMAKE_AR llvm-ar)
set(CMAKE_RANLIB llvm-ranlib)
set(CMAKE_LINKER lld-link)
set(CMAKE_MT llvm-mt)
# The compiler checks would link a program, which needs start-up code that only this
# project builds.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(ZYL_MINGW_ROOT /usr/x86_64-w64-mingw32)
set(ZYL_LIBSTDCXX_ROOT /usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++)
# libstdc++ before the C headers: its <cstdlib> and friends include_next them.
# _GLIBCXX_ASSERTIONS switches off std::string's explicit-instantiation declarations, whose
# definitions exist only in libstdc++ compiled for g++'s ABI. No exceptions: nothing here
# could catch one, and no operation of ours throws. clang has __int128 but does not name
# it the way libstdc++'s configuration expects of g++. CRuntimeFirst.h: see there.
set(ZYL_MSVC_COMPILE_FLAGS
  "-fgnuc-version=12 -fms-extensions -fno-exceptions"
  "-isystem ${ZYL_LIBSTDCXX_ROOT} -isystem ${ZYL_LIBSTDCXX_ROOT}/x86_64-w64-mingw32"
  "-isystem ${ZYL_LIBSTDCXX_ROOT}/backward -isystem ${ZYL_MINGW_ROOT}/include"
  "-D_UCRT -D__USE_MINGW_ANSI_STDIO=0 -D_GLIBCXX_ASSERTIONS"
  "-D__GLIBCXX_TYPE_INT_N_0=__int128 -D__GLIBCXX_BITSIZE_INT_N_0=128"
  "-include ${CMAKE_CURRENT_LIST_DIR}/CRuntimeFirst.h")
string(JOIN " " ZYL_MSVC_COMPILE_FLAGS ${ZYL_MSVC_COMPILE_FLAGS})
set(CMAKE_C_FLAGS_INIT "${ZYL_MSVC_COMPILE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ZYL_MSVC_COMPILE_FLAGS}")
# The resource compiler sees the same headers (winver.h and its friends).
set(CMAKE_RC_FLAGS_INIT "-I ${ZYL_MINGW_ROOT}/include")

# Only the libraries named here: the objects' default-library directives name Microsoft's
# static runtime, which does not exist here. The Universal C Runtime, kernel32 and user32
# (as in CMake's defaults for Microsoft's toolset) come through mingw-w64's import
# libraries; dynamic_cast through the import library of vcruntime140.dll that the build
# makes (vcruntime140.def, beside this file).
set(ZYL_MSVC_SYSTEM_LIBRARIES "${ZYL_MINGW_ROOT}/lib/libucrt.a"
  "${ZYL_MINGW_ROOT}/lib/libkernel32.a" "${ZYL_MINGW_ROOT}/lib/libuser32.a")
string(JOIN " " ZYL_MSVC_SYSTEM_LIBRARIES ${ZYL_MSVC_SYSTEM_LIBRARIES})
set(CMAKE_C_STANDARD_LIBRARIES "${ZYL_MSVC_SYSTEM_LIBRARIES}" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "${ZYL_MSVC_SYSTEM_LIBRARIES}" CACHE STRING "" FORCE)
# The few printf wrappers that mingw-w64's libucrt.a holds carry DWARF sections, whose long
# names lld-link would warn about in every link.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-Xlinker /nodefaultlib -Xlinker /ignore:longsections")
endforeach()

set(CMAKE_FIND_ROOT_PATH ${ZYL_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../cmake/wine-run)

# The binaries link the release Universal C Runtime in every configuration (the debug one
# does not exist here), and the compiler is told so, in Debug builds too.
set(CMAKE_MSVC_RUNTIME_LIBRARY MultiThreadedDLL)
