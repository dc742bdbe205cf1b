# The hardening that Debian builds its own packages with (dpkg-buildflags with
# hardening=+all), for every target of the native Linux build: stack protector, stack clash
# and control-flow protection, checked libc calls, read-only relocations bound at load and
# position-independent programs. scripts/test.d/45-hardening.sh checks the installed
# binaries. The Windows builds get theirs from their own toolchain files.
option(ZYL_HARDENING "Build with Debian's hardening flags (Linux)" ON)

if(NOT ZYL_HARDENING OR WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

# Programs linked as PIE: the libraries are position-independent already, and
# CMAKE_POSITION_INDEPENDENT_CODE then reaches the executables' link too.
check_pie_supported(LANGUAGES CXX)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Not every architecture has these two; where the compiler lacks one, it is left out, as
# dpkg-buildflags leaves it out there.
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ZYL_HAVE${flag}" have)
  check_cxx_compiler_flag(${flag} ${have})
  if(${have})
    add_compile_options(${flag})
  endif()
endforeach()
add_link_options(LINKER:-z,relro LINKER:-z,now)

# _FORTIFY_SOURCE at the highest level that compiler and C library both honour: level 3
# also checks sizes that are known only at run time. Its checks work only where the
# compiler optimises (at -O0 glibc ignores it with a warning, which -Werror makes an
# error), so Debug builds go without. So do sanitizer builds: the checked calls that it
# puts in place of memcpy and friends are calls that AddressSanitizer and
# ThreadSanitizer do not intercept, so those would see less.
set(ZYL_FORTIFY_LEVEL 2)
set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
check_cxx_source_compiles([[
#include <cstring>
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
#error level 3 is not honoured here
#endif
int main() { return 0; }
]] ZYL_HAVE_FORTIFY_SOURCE_3)
unset(CMAKE_REQUIRED_FLAGS)
if(ZYL_HAVE_FORTIFY_SOURCE_3)
  set(ZYL_FORTIFY_LEVEL 3)
endif()
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>"
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=${ZYL_FORTIFY_LEVEL}>")
endif()
