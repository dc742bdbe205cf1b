# shellcheck shell=bash
# The package as CMake and a Windows developer meet it: the README's host over the project
# as a subdirectory (which then installs nothing), a host compiled below C++17, the version
# rule, components and the refusal of a consumer whose ABI or C runtime cannot use the
# binaries; the Windows release .zip unpacked and used from its README.txt with a toolchain
# set up as Microsoft's (clang-cl, lld-link), run under wine; and what every shipped Windows
# binary carries. Uses the builds of the linux, windows and windows-msvc presets.

linux_prefix=$PWD/build/linux/package-check
mingw_prefix=$PWD/build/windows/package-check
zip_root=$PWD/build/windows-msvc/zip-check
zip_prefix=$zip_root/zyl
wine_run=$PWD/cmake/wine-run

# show_failure TEXT: the lines a failed case is judged by, on stderr.
show_failure() {
    local line
    while IFS= read -r line; do echo "    $line"; done <<<"$1" | head -n 40 >&2
}

prepare_prefixes() {
    rm -rf "$linux_prefix" "$mingw_prefix" "$zip_root"
    cmake --install build/linux --prefix "$linux_prefix" >/dev/null || return 1
    cmake --install build/windows --prefix "$mingw_prefix" >/dev/null || return 1
    cmake --build build/windows-msvc --target package >/dev/null || return 1
    local archive
    archive=$(echo "$PWD"/build/windows-msvc/package/ZYL-*-win64.zip)
    mkdir -p "$zip_prefix"
    (cd "$zip_prefix" && cmake -E tar xf "$archive") || return 1
}

# --- The project as a subdirectory -----------------------------------------------------

# The README's host, its CMakeLists unchanged, in a parent project that adds ZYL's sources
# first: find_package finds that build, ZYL_VERSION and ZYL_MODULE_FILE are set for the
# parent too, the host runs, and the parent's install installs the host and nothing of ZYL.
subproject_readme_host() {
    local source=$PWD/build/linux/subproject-host build=$PWD/build/linux/subproject-host/build
    local installed=$PWD/build/linux/subproject-host/installed
    rm -rf "$source"
    mkdir -p "$source"
    cat >"$source/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(parent LANGUAGES CXX)
add_subdirectory("$PWD" zyl)
add_subdirectory("$PWD/examples/host" example)
file(WRITE "\${CMAKE_BINARY_DIR}/zyl-variables" "\${ZYL_VERSION}\n\${ZYL_MODULE_FILE}\n")
install(TARGETS example_host)
CMAKE
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ||
        return 1
    local version module
    { read -r version && read -r module; } <"$build/zyl-variables" || return 1
    [[ $version == 8.1.401.0 && $module == "$build/zyl/bin/libZYLFileHandler.so" ]] || {
        echo "  ZYL_VERSION '$version', ZYL_MODULE_FILE '$module'" >&2
        return 1
    }
    cmake --build "$build" --parallel "$(nproc)" >/dev/null || return 1 # the module too
    [[ -f $module ]] || return 1
    local output
    output=$(cd "$build" && ./example/example_host CMakeCache.txt) || return 1
    [[ $(sed -n 1p <<<"$output") == "$build/CMakeCache.txt" ]] || { show_failure "$output"; return 1; }
    cmake --install "$build" --prefix "$installed" >/dev/null || return 1
    local files
    files=$(cd "$installed" && find . -type f -o -type l | sort)
    [[ $files == ./bin/example_host ]] || { show_failure "$files"; return 1; }
}

# --- A host compiled below C++17 -------------------------------------------------------

# The first error that a C++14 compile of the README's host shows is the headers' own.
cxx14_refused() {
    local output
    if output=$(c++ -std=c++14 -fsyntax-only -I"$linux_prefix/include" examples/host/main.cpp 2>&1); then
        echo "  a C++14 compile passed" >&2
        return 1
    fi
    [[ $(grep -m1 'error' <<<"$output") == *"ZYL needs C++17 or later"* ]] ||
        { show_failure "$output"; return 1; }
}

# --- find_package: versions, components, ABI -------------------------------------------

# consumer_configures EXPECT PACKAGE-DIR FIND-ARGS [CMAKE-ARGS...]: a project whose only
# work is find_package(ZYL FIND-ARGS CONFIG REQUIRED) configures (EXPECT "found", and then
# each component asked for is found) or stops with a message that holds EXPECT. PACKAGE-DIR
# "subproject" finds the build of ZYL's sources added as a subdirectory first.
consumer_configures() {
    local expect=$1 package=$2 find_args=$3 source=$PWD/build/linux/find-package-consumer
    shift 3
    rm -rf "$source"
    mkdir -p "$source"
    {
        echo 'cmake_minimum_required(VERSION 3.20)'
        echo 'project(consumer LANGUAGES CXX)'
        if [[ $package == subproject ]]; then
            echo "add_subdirectory(\"$PWD\" zyl)"
        else
            echo "set(ZYL_DIR \"$package\")"
        fi
        echo "find_package(ZYL $find_args CONFIG REQUIRED)"
        cat <<'CMAKE'
foreach(component IN LISTS ZYL_FIND_COMPONENTS)
  if(NOT ZYL_${component}_FOUND AND ZYL_FIND_REQUIRED_${component})
    message(FATAL_ERROR "component ${component} not found")
  endif()
endforeach()
message(STATUS "ZYL ${ZYL_VERSION}: ${ZYL_MODULE_FILE}")
CMAKE
    } >"$source/CMakeLists.txt"
    local output status=0
    output=$(cmake -S "$source" -B "$source/build" -G Ninja "$@" 2>&1) || status=$?
    # CMake folds long messages at spaces: compare the text with its spacing evened out.
    local flat
    flat=$(tr -s ' \n' ' ' <<<"$output")
    if [[ $expect == found ]]; then
        ((status == 0)) && [[ $flat == *"-- ZYL 8.1.401.0: "?*ZYLFileHandler* ]] && return 0
    else
        ((status != 0)) && [[ $flat == *"$expect"* ]] && return 0
    fi
    echo "  find_package(ZYL $find_args) over $package, ${*:-no options}: expected $expect" >&2
    show_failure "$output"
    return 1
}

mingw_toolchain=-DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64-x86_64.cmake
msvc_toolchain=-DCMAKE_TOOLCHAIN_FILE=$PWD/toolchain/msvc-abi/windows-msvc-abi.cmake
# EXPECT | PACKAGE | FIND-ARGS | CMAKE-ARGS: one row a case.
find_package_table() {
    cat <<TABLE
found|$linux_prefix/lib/cmake/ZYL|8.1|
found|$linux_prefix/lib/cmake/ZYL|8.1.2|
found|$linux_prefix/lib/cmake/ZYL|8.1 COMPONENTS Objects Devices FileHandler|
found|$linux_prefix/lib/cmake/ZYL|8.1 COMPONENTS FileHandlerHeaders|
found|$linux_prefix/lib/cmake/ZYL|8.1 COMPONENTS Objects OPTIONAL_COMPONENTS Gui|
no component Gui; its components are Devices, FileHandler, FileHandlerHeaders, Objects|$linux_prefix/lib/cmake/ZYL|8.1 COMPONENTS Objects Gui|
compatible with requested version "8.2"|$linux_prefix/lib/cmake/ZYL|8.2|
compatible with requested version "8.0"|$linux_prefix/lib/cmake/ZYL|8.0|
compatible with requested version "8.1.500"|$linux_prefix/lib/cmake/ZYL|8.1.500|
compatible with requested version "9.1"|$linux_prefix/lib/cmake/ZYL|9.1|
its binaries are for x86_64, but this project builds for aarch64|$linux_prefix/lib/cmake/ZYL|8.1|-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64
this is the package for Linux, but this project builds for Windows-GNU|$linux_prefix/lib/cmake/ZYL|8.1|$mingw_toolchain
this is the package for Linux, but this project builds for Windows-MSVC|$linux_prefix/lib/cmake/ZYL|8.1|$msvc_toolchain
its DLLs are the mingw-w64 test build, in g++'s ABI, but this project builds for Windows-MSVC|$mingw_prefix/lib/cmake/ZYL|8.1|$msvc_toolchain
its DLLs speak Microsoft's C++ ABI|$zip_prefix/lib/cmake/ZYL|8.1|$mingw_toolchain
its DLLs speak Microsoft's C++ ABI|$zip_prefix/lib/cmake/ZYL|8.1|
found|$zip_prefix/lib/cmake/ZYL|8.1 COMPONENTS Devices FileHandler|$msvc_toolchain
found|subproject|8.1 COMPONENTS Objects Devices FileHandler FileHandlerHeaders|
no component Gui; its components are Devices, FileHandler, FileHandlerHeaders, Objects|subproject|8.1 COMPONENTS Gui|
compatible with requested version "8.2"|subproject|8.2|
TABLE
}

find_package_cases() {
    local expect package find_args cmake_args failed=0
    while IFS='|' read -r expect package find_args cmake_args; do
        # shellcheck disable=SC2086 # the options are words
        consumer_configures "$expect" "$package" "$find_args" $cmake_args || failed=1
    done < <(find_package_table)
    return "$failed"
}

# --- The Windows release .zip ------------------------------------------------------------

# Its root: bin\, include\, lib\, docs\, README.txt and LICENSE, no folder around them; the
# docs that README.txt names are in it, and README.txt reads in Notepad (CRLF).
zip_layout() {
    local archive entries
    archive=$(echo "$PWD"/build/windows-msvc/package/ZYL-*-win64.zip)
    entries=$(unzip -Z1 "$archive") || return 1
    local outside
    outside=$(grep -Ev '^(bin|include|lib|docs)/|^(README\.txt|LICENSE)$' <<<"$entries")
    [[ -z $outside ]] || { show_failure "$outside"; return 1; }
    local required
    for required in README.txt LICENSE docs/guide.md docs/reference.md bin/ZYLObjects.dll \
        bin/ZYLDevices.dll bin/ZYLFileHandler.dll bin/zylhost.exe lib/ZYLObjects.lib \
        lib/ZYLDevices.lib lib/ZYLFileHandler.lib include/ZYLFileHandler.h \
        lib/cmake/ZYL/ZYLConfig.cmake; do
        grep -qx "$required" <<<"$entries" || { echo "  the .zip lacks $required" >&2; return 1; }
    done
    local readme=$zip_prefix/README.txt named
    [[ $(grep -c $'\r$' "$readme") == $(wc -l <"$readme") ]] || return 1
    while read -r named; do
        [[ -f $zip_prefix/${named//\\//} ]] || { echo "  README.txt names $named" >&2; return 1; }
    done < <(grep -o 'docs\\[A-Za-z.]*\.md' "$readme" | sort -u)
    grep -q 'x64' "$readme" && grep -q 'Windows 10' "$readme" &&
        grep -q '2015-2022 Redistributable' "$readme" && grep -q 'Universal C Runtime' "$readme" &&
        grep -q '/MD' "$readme" || return 1
}

# The stand-in for Microsoft's toolset that clang-cl and lld-link use here, in
# $zip_root/msvc: Microsoft's C headers and C++ library are mingw-w64's and libstdc++'s
# headers (as in toolchain/msvc-abi/windows-msvc-abi.cmake), and msvcrt.lib, the start-up
# code and the import libraries that /MD names, is this build's start-up code with the
# import libraries of vcruntime140.dll, the Universal C Runtime and kernel32.
libstdcxx=/usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++
msvc_env_flags=(/imsvc "$libstdcxx" /imsvc "$libstdcxx/x86_64-w64-mingw32"
    /imsvc "$libstdcxx/backward" /imsvc /usr/x86_64-w64-mingw32/include
    /clang:-fgnuc-version=12 /D_UCRT /D__USE_MINGW_ANSI_STDIO=0 /D_GLIBCXX_ASSERTIONS
    /D__GLIBCXX_TYPE_INT_N_0=__int128 /D__GLIBCXX_BITSIZE_INT_N_0=128
    /FI "$PWD/toolchain/msvc-abi/CRuntimeFirst.h"
    # libstdc++'s headers leave their allocator to its compiled library, which exists only
    # for g++: optimised code inlines it.
    /O2)
clang_cl=$(command -v clang-cl || command -v clang-cl-14 || echo clang-cl)

msvc_environment() {
    local lib=$zip_root/msvc/lib build=$PWD/build/windows-msvc mingw=/usr/x86_64-w64-mingw32/lib
    rm -rf "$zip_root/msvc"
    mkdir -p "$lib"
    llvm-lib /out:"$lib/msvcrt.lib" "$build/lib/zyl_msvc_runtime.lib" \
        "$build/toolchain/msvc-abi/vcruntime140.lib" "$mingw/libucrt.a" "$mingw/libkernel32.a" ||
        return 1
    cp "$lib/msvcrt.lib" "$lib/msvcrtd.lib" # /MDd's: CMake's compiler check is a Debug build
    llvm-ar rcs "$lib/oldnames.lib"
    local library
    for library in kernel32 user32 gdi32 winspool shell32 ole32 oleaut32 uuid comdlg32 advapi32; do
        ln -sf "$mingw/lib$library.a" "$lib/$library.lib"
    done
    cat >"$zip_root/msvc/toolchain.cmake" <<CMAKE
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER $clang_cl)
set(CMAKE_CXX_COMPILER $clang_cl)
set(CMAKE_LINKER lld-link)
set(CMAKE_AR llvm-lib)
set(CMAKE_RC_COMPILER llvm-rc)
set(CMAKE_MT llvm-mt)
set(CMAKE_C_FLAGS_INIT "${msvc_env_flags[*]}")
set(CMAKE_CXX_FLAGS_INIT "${msvc_env_flags[*]}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_\${kind}_LINKER_FLAGS_INIT "/libpath:$lib")
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR $PWD/cmake/wine-run)
CMAKE
}

# readme_cl_build DIR [CL-OPTIONS...]: README.txt's cl command and its copy, run in DIR
# beside the unpacked zip (C:\zyl there is ../zyl here) with clang-cl for cl.
readme_cl_build() {
    local work=$1 cl copy
    shift
    cl=$(grep -m1 '^  cl ' "$zip_prefix/README.txt" | tr -d '\r') || return 1
    copy=$(grep -m1 '^  copy ' "$zip_prefix/README.txt" | tr -d '\r') || return 1
    cl=${cl//C:\\zyl\\/../zyl/}
    cl=${cl//\\//}
    read -r -a cl <<<"$cl"
    # shellcheck disable=SC2206 # the README's words
    (cd "$work" && LIB=$zip_root/msvc/lib "$clang_cl" "${cl[@]:1}" "${msvc_env_flags[@]}" "$@" \
        -fuse-ld=lld) || return 1
    [[ $copy == '  copy C:\zyl\bin\*.dll .' ]] || return 1
    cp "$zip_prefix"/bin/*.dll "$work"/
}

# The README's host built as README.txt says with cl, and with CMake, run under wine.
zip_cl_host() {
    local work=$zip_root/cl-host output
    rm -rf "$work"
    mkdir -p "$work"
    cp examples/host/main.cpp "$work/myhost.cpp"
    readme_cl_build "$work" >/dev/null || return 1
    output=$(cd "$work" && "$wine_run" ./myhost.exe myhost.cpp | tr -d '\r') ||
        { show_failure "$output"; return 1; }
    [[ $(sed -n 1p <<<"$output") == *'\cl-host\myhost.cpp' ]] || { show_failure "$output"; return 1; }
}

zip_cmake_host() {
    local build=$zip_root/cmake-host output
    rm -rf "$build"
    # As README.txt says: the prefix, and the release DLL runtime in every configuration.
    cmake -S examples/host -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$zip_root/msvc/toolchain.cmake" -DCMAKE_PREFIX_PATH="$zip_prefix" \
        -DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreadedDLL >/dev/null || return 1
    cmake --build "$build" >/dev/null || return 1
    output=$(cd "$build" && "$wine_run" ./example_host.exe CMakeCache.txt | tr -d '\r') ||
        { show_failure "$output"; return 1; }
    [[ $(sed -n 1p <<<"$output") == *'\CMakeCache.txt' ]] || { show_failure "$output"; return 1; }
}

# A clang-cl consumer that cannot use the DLLs: CMake's Debug default and an explicit
# MultiThreadedDebugDLL (/MDd) stop find_package, a Debug build with /MD passes; /MDd and
# /std:c++14 on the cl line stop the compile with the headers' message.
zip_refusals() {
    local toolchain=-DCMAKE_TOOLCHAIN_FILE=$zip_root/msvc/toolchain.cmake package=$zip_prefix/lib/cmake/ZYL
    local mdd="this project's Debug configuration builds with the debug one (/MDd"
    consumer_configures "$mdd" "$package" 8.1 "$toolchain" -DCMAKE_BUILD_TYPE=Debug || return 1
    consumer_configures "this project's Release configuration builds with the debug one" \
        "$package" 8.1 "$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreadedDebugDLL || return 1
    consumer_configures "$mdd" "$package" 8.1 "$toolchain" \
        '-DCMAKE_CONFIGURATION_TYPES=Release;Debug' -G 'Ninja Multi-Config' || return 1
    consumer_configures found "$package" 8.1 "$toolchain" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreadedDLL || return 1
    local work=$zip_root/cl-refused flags expect output
    for flags in "/MDd|ZYL's DLLs need a host built with /MD, not /MDd" \
        "/std:c++14|ZYL needs C++17 or later"; do
        expect=${flags#*|}
        flags=${flags%%|*}
        rm -rf "$work"
        mkdir -p "$work"
        cp examples/host/main.cpp "$work/myhost.cpp"
        if output=$(readme_cl_build "$work" "$flags" 2>&1); then
            echo "  cl $flags passed" >&2
            return 1
        fi
        [[ $(grep -m1 'error' <<<"$output") == *"$expect"* ]] || { show_failure "$output"; return 1; }
    done
}

# A stack overrun in a program built with clang-cl's default /GS against the stand-in
# start-up code ends the process through the cookie check (STATUS_STACK_BUFFER_OVERRUN,
# 0xC0000409) instead of returning into the overwritten address.
zip_cookie_stops_overrun() {
    local work=$zip_root/overrun
    rm -rf "$work"
    mkdir -p "$work"
    cat >"$work/overrun.cpp" <<'CPP'
#include <cstdio>
#include <cstring>
// The copy's length comes from the command line, so the compiler cannot see it overrun.
static void Echo(const char* text) {
    char buffer[16];
    std::memcpy(buffer, text, std::strlen(text) + 1);
    std::puts(buffer);
}
int main(int argc, char** argv) {
    if (argc > 1)
        Echo(argv[1]);
    return 0;
}
CPP
    (cd "$work" && LIB=$zip_root/msvc/lib "$clang_cl" /MD "${msvc_env_flags[@]}" overrun.cpp \
        -fuse-ld=lld >/dev/null) || return 1
    local status=0
    (cd "$work" && "$wine_run" ./overrun.exe short >/dev/null) || return 1
    (cd "$work" && "$wine_run" ./overrun.exe "$(printf 'y%.0s' {1..200})" \
        >/dev/null 2>&1) || status=$?
    # The exit code is the status's low byte, 0x09.
    ((status == 9)) || { echo "  the overrun ended with $status" >&2; return 1; }
}

# Every DLL and program in the zip: a version resource (8.1.401.0, its own file name), a
# load-config directory whose SecurityCookie is the binary's cookie, still the default
# value that the loader replaces, the start-up code that makes one, a debug directory that
# names the .pdb alone; and the functions that the compiler protects are flagged so.
zip_binaries() {
    local binary name protected=0
    for binary in "$zip_prefix"/bin/*.dll "$zip_prefix"/bin/*.exe; do
        name=${binary##*/}
        local resources config cookie debug pdb=${binary%.*}.pdb
        resources=$(llvm-readobj --coff-resources "$binary") || return 1
        [[ $resources == *"Type: VERSIONINFO"* ]] || { echo "  $name: no version resource" >&2; return 1; }
        local texts publics
        texts=$(strings -el "$binary") || return 1
        grep -qx "$name" <<<"$texts" || { echo "  $name: not its file name" >&2; return 1; }
        grep -qx 8.1.401.0 <<<"$texts" || { echo "  $name: no version" >&2; return 1; }
        config=$(llvm-readobj --coff-load-config "$binary") || return 1
        cookie=$(awk '/SecurityCookie:/ {print $2}' <<<"$config")
        [[ -n $cookie && $cookie != 0x0 ]] || { echo "  $name: no load config cookie" >&2; return 1; }
        [[ $(cookie_bytes "$binary" "$cookie") == 32a2df2d992b0000 ]] ||
            { echo "  $name: SecurityCookie is not the cookie" >&2; return 1; }
        publics=$(llvm-pdbutil dump -publics "$pdb") || return 1
        [[ $publics == *"\`__security_init_cookie\`"* ]] || { echo "  $name: no cookie set-up" >&2; return 1; }
        debug=$(llvm-readobj --coff-debug-directory "$binary") || return 1
        [[ $(awk '/PDBFileName:/ {print $2}' <<<"$debug") == "${name%.*}.pdb" ]] ||
            { echo "  $name: $(grep PDBFileName <<<"$debug")" >&2; return 1; }
        local count
        count=$(llvm-pdbutil dump -symbols "$pdb") || return 1
        count=$(grep -c 'secure checks' <<<"$count") || true
        echo "  $name: $count functions with a stack cookie"
        protected=$((protected + count))
    done
    ((protected > 0)) || return 1
    # Every source of the shipped binaries is compiled with the cookie (ZYLDevices.dll has no
    # function with a local buffer, so none of its functions needs one), but the start-up code
    # that runs before the cookie exists.
    local unprotected
    unprotected=$(jq -r '.[] | select(.file | endswith(".cpp")) |
        select(.file | test("/toolchain/msvc-abi/") | not) |
        select(.command | test("-fstack-protector-strong") | not) | .file' \
        build/windows-msvc/compile_commands.json)
    [[ -z $unprotected ]] || { show_failure "$unprotected"; return 1; }
}

# cookie_bytes FILE VA: the 8 bytes at the virtual address VA of FILE's .data, as hex.
cookie_bytes() {
    local file=$1 va=$(($2)) line
    line=$(llvm-readobj -x .data "$file" | awk -v want="$(printf '0x%x' $((va & ~15)))" '$1 == want')
    local hex=${line#* }
    hex=${hex:0:35}
    hex=${hex// /}
    local offset=$(((va & 15) * 2))
    if ((offset + 16 > 32)); then # the value runs into the next line
        local next
        next=$(llvm-readobj -x .data "$file" |
            awk -v want="$(printf '0x%x' $(((va & ~15) + 16)))" '$1 == want')
        next=${next#* }
        next=${next:0:35}
        hex+=${next// /}
    fi
    echo "${hex:offset:16}"
}

zyl_case "package: install prefixes and the unpacked .zip" prepare_prefixes
zyl_case "linux: the README's host over the project as a subdirectory, installing nothing of it" \
    subproject_readme_host
zyl_case "linux: a C++14 compile stops at the headers' message" cxx14_refused
zyl_case "find_package: versions, components and other ABIs, found and refused" find_package_cases
zyl_case "windows-msvc: the .zip's layout, README.txt and docs" zip_layout
zyl_case "windows-msvc: a Microsoft-style toolchain (clang-cl, lld-link)" msvc_environment
zyl_case "windows-msvc: README.txt's cl line, run under wine" zip_cl_host
zyl_case "windows-msvc: README.txt's CMake lines with clang-cl, run under wine" zip_cmake_host
zyl_case "windows-msvc: /MDd, Debug defaults and C++14 refused with the message" zip_refusals
zyl_case "windows-msvc: the stack cookie stops an overrun under wine" zip_cookie_stops_overrun
zyl_case "windows-msvc: version resource, cookie, load config and PDB name in every binary" \
    zip_binaries
zyl_cases_end
