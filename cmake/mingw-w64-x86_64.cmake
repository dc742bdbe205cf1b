# Cross-compiles 64-bit Windows binaries with Debian's mingw-w64 and runs them under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZYL_MINGW_TRIPLE x86_64-w64-mingw32)

# The posix-thread variant: GoogleTest and our code use std::thread and std::mutex,
# which the win32-thread variant of Debian's compilers does not provide.
set(CMAKE_C_COMPILER ${ZYL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZYL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZYL_MINGW_TRIPLE}-windres)

# Headers and libraries come from the mingw sysroot only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZYL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the compiler runtimes statically so that an exe or DLL runs on its own: nobody has
# to copy libgcc_s_seh-1.dll, libstdc++-6.dll or libwinpthread-1.dll next to it.
# -static takes every runtime from its archive; system DLLs still come through their import
# libraries. (Pulling winpthread in with --whole-archive would also drag its own version
# resource into every DLL, ahead of the module's.)
set(ZYL_MINGW_STATIC_RUNTIME "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ZYL_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ZYL_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ZYL_MINGW_STATIC_RUNTIME}")

# ctest, gtest_discover_tests and add_custom_command run the Windows binaries through wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
