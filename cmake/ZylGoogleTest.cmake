# GoogleTest for the test suite: an installed one (find_package) when there is one, else
# built from the sources Debian's googletest package ships, with the same compiler and flags
# as our code. The mingw build finds none in its sysroot and always builds the sources;
# ZYL_GOOGLETEST_FROM_SOURCES forces that elsewhere (the sanitizer preset does, so that
# the sanitizers see GoogleTest's code too). Sets ZYL_HAVE_GOOGLETEST.
include_guard(GLOBAL)

option(ZYL_GOOGLETEST_FROM_SOURCES "Build GoogleTest from its sources even when one is installed" OFF)
set(ZYL_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")

# A function, so that the settings below stay local to GoogleTest's directories.
function(_zyl_add_googletest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    # Always static: a gtest DLL next to each test would only add loader trouble.
    set(BUILD_SHARED_LIBS OFF)
    # Their warnings are theirs to fix, and newer compilers find new ones.
    set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
    foreach(lang C CXX)
        string(REGEX REPLACE "(^| )-Werror[^ ]*" "" CMAKE_${lang}_FLAGS "${CMAKE_${lang}_FLAGS}")
    endforeach()
    add_subdirectory(${ZYL_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)

    foreach(target gtest gtest_main gmock gmock_main)
        # -Wno-error wins over a -Werror added through add_compile_options upstream.
        target_compile_options(${target} PRIVATE -Wno-error)
        # Mark the headers as system headers so our warning flags do not fire inside them.
        get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
        set_target_properties(${target} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${dirs}")
        if(NOT TARGET GTest::${target})
            add_library(GTest::${target} ALIAS ${target})
        endif()
    endforeach()
endfunction()

set(ZYL_HAVE_GOOGLETEST ON)
if(NOT ZYL_GOOGLETEST_FROM_SOURCES)
    find_package(GTest QUIET)
endif()
if(TARGET GTest::gtest AND TARGET GTest::gtest_main)
    message(STATUS "GoogleTest: the installed one")
elseif(NOT EXISTS ${ZYL_GOOGLETEST_DIR}/CMakeLists.txt)
    set(ZYL_HAVE_GOOGLETEST OFF)
    string(CONCAT reason "GoogleTest not found: neither installed nor its sources in "
           "${ZYL_GOOGLETEST_DIR} (apt-get install googletest, or set ZYL_GOOGLETEST_DIR)")
    if(PROJECT_IS_TOP_LEVEL)
        message(FATAL_ERROR "${reason}")
    endif()
    # Inside another project a missing test framework costs only our tests.
    message(WARNING "${reason}: ZYL's tests are not built")
    return()
else()
    message(STATUS "GoogleTest: from the sources in ${ZYL_GOOGLETEST_DIR}")
    _zyl_add_googletest()
endif()

# CMake's own module, for gtest_discover_tests.
include(${CMAKE_ROOT}/Modules/GoogleTest.cmake)

# Windows test binaries are listed through wine, whose first start in a fresh prefix takes
# several seconds, far beyond gtest_discover_tests' default 5 s discovery timeout.
# PRE_TEST also keeps wine out of the build step: discovery runs when ctest runs.
function(zyl_discover_tests target)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 300 DISCOVERY_MODE PRE_TEST ${ARGN})
endfunction()
