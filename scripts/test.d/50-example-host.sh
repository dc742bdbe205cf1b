# shellcheck shell=bash
# The package as a host developer meets it, on both platforms: the README's host code and
# CMakeLists are examples/host (the first check keeps them the same text), built against
# the installed package at C++14 (the package raises it to 17) and run. Also: an install
# moved to another prefix, the release archive unpacked as a prefix, and on Linux an
# install with LIBDIR lib64, pkg-config, and the project as another project's subdirectory.
zyl_need_packages pkg-config

# The fenced block that follows the line "<!-- file: PATH -->" in README.md equals PATH.
readme_shows() {
    local path=$1
    diff -u "$path" <(awk -v marker="<!-- file: $path -->" '
        $0 == marker {found = 1; next}
        found == 1 && /^```/ {found = 2; next}
        found == 2 && /^```/ {exit}
        found == 2 {print}' README.md) || return 1
}

# host_runs PRESET PREFIX: builds examples/host against the package in PREFIX and runs it.
host_runs() {
    local preset=$1 prefix=$2 build=build/$1 example=build/$1/example-host
    local toolchain=() runner=() program=./example_host
    case $preset in
    windows)
        toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake")
        ;;
    windows-msvc)
        # A host built with Microsoft's toolset gets its start-up code and operator new
        # from that toolset; here the build's own stand-ins take their place (and, as in
        # the toolchain file, no default libraries).
        local runtime="$PWD/$build/lib/zyl_msvc_runtime.lib $PWD/$build/toolchain/msvc-abi/vcruntime140.lib"
        toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/toolchain/msvc-abi/windows-msvc-abi.cmake"
            "-DCMAKE_EXE_LINKER_FLAGS=-Xlinker /nodefaultlib $runtime")
        ;;
    esac
    if [[ $preset == windows* ]]; then
        runner=("$PWD/cmake/wine-run")
        program=./example_host.exe
    fi
    rm -rf "$example"
    # ZYL_DIR rather than a prefix path: a cross build looks for packages in its sysroot only.
    cmake -S examples/host -B "$example" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_STANDARD=14 -DZYL_DIR="$prefix/lib/cmake/ZYL" "${toolchain[@]}" >/dev/null ||
        return 1
    cmake --build "$example" >/dev/null || return 1
    # The host finds a file that lies in its current directory, then uses temporary storage.
    local output
    output=$(cd "$example" && "${runner[@]}" "$program" CMakeCache.txt | tr -d '\r') || return 1
    while IFS= read -r line; do echo "  $preset: $line"; done <<<"$output"
    [[ $(sed -n 1p <<<"$output") == *CMakeCache.txt ]] || return 1
    [[ $(sed -n 2p <<<"$output") == "temporary directory: "* ]] || return 1
}

# zylhost_runs PRESET PREFIX: the installed host tool finds its libraries and the module.
zylhost_runs() {
    local runner=() program=$2/bin/zylhost
    [[ $1 != windows* ]] || { runner=("$PWD/cmake/wine-run"); program=$2/bin/zylhost.exe; }
    "${runner[@]}" "$program" demo >/dev/null || return 1
}

# A prefix moved after the install: the CMake package, the run paths and pkg-config files
# are relative to where they lie.
moved_prefix() {
    local preset=$1 build=build/$1
    rm -rf "$build/install" "$build/moved"
    cmake --install "$build" --prefix "$PWD/$build/install" >/dev/null || return 1
    mv "$build/install" "$build/moved" || return 1
    host_runs "$preset" "$PWD/$build/moved" || return 1
    zylhost_runs "$preset" "$PWD/$build/moved" || return 1
}

# The release archive, unpacked: a prefix that a host builds against.
archive_prefix() {
    local preset=$1 build=build/$1 archive
    cmake --build "$build" --target package >/dev/null || return 1
    local archives=("$PWD/$build"/package/ZYL-*.tar.gz "$PWD/$build"/package/ZYL-*.zip)
    for archive in "${archives[@]}"; do [[ -f $archive ]] && break; done
    [[ -f $archive ]] || return 1
    rm -rf "$build/unpacked"
    mkdir -p "$build/unpacked"
    (cd "$build/unpacked" && cmake -E tar xf "$archive") || return 1
    # The .tar.gz holds one folder, ZYL-<version>-<system>; the Windows .zip unpacks in
    # place, with LICENSE at its root.
    local prefix
    if [[ $archive == *.zip ]]; then
        prefix=$PWD/$build/unpacked
        [[ -f $prefix/LICENSE ]] || return 1
    else
        prefix=$(echo "$PWD/$build"/unpacked/ZYL-*)
        [[ -f $prefix/share/doc/ZYL/LICENSE ]] || return 1
    fi
    host_runs "$preset" "$prefix" || return 1
}

# An install with LIBDIR lib64, as several distributions have it: zylhost still finds its
# libraries and the module.
lib64_install() {
    local build=build/linux-lib64 prefix=$PWD/build/linux-lib64/install
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYL_BUILD_TESTS=OFF \
        -DCMAKE_INSTALL_LIBDIR=lib64 >/dev/null || return 1
    cmake --build "$build" --parallel "$(nproc)" --target zylhost ZYLFileHandler ZYLText \
        >/dev/null || return 1
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null || return 1
    [[ -e $prefix/lib64/libZYLFileHandler.so && ! -e $prefix/lib ]] || return 1
    zylhost_runs linux "$prefix" || return 1
}

# The README's host built with nothing but pkg-config, as a Make or Meson host is.
pkg_config_host() {
    local prefix=$PWD/build/linux/moved out=$PWD/build/linux/pkg-config-host
    local flags
    flags=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs ZYLDevices ZYLText) ||
        return 1
    # shellcheck disable=SC2086 # the flags are words
    c++ -std=c++17 examples/host/main.cpp $flags -ldl -Wl,-rpath,"$prefix/lib" -o "$out" ||
        return 1
    local module
    module=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --variable=module ZYLDevices) ||
        return 1
    [[ $(realpath "$module") == "$prefix/lib/libZYLFileHandler.so" ]] || return 1
    (cd build/linux && "$out" CMakeCache.txt >/dev/null) || return 1
}

# host_finds_names PRESET: the README's host, built against the installed package, finds
# and prints names that a lossy conversion breaks. Linux: not ASCII, bytes that are no
# UTF-8, "\" inside a name; each printed back byte for byte. Windows (wine): not ASCII, and
# "\" as the separator of a relative name; printed as UTF-8 into the pipe. A name that is no
# UTF-8 cannot reach a Windows program's command line, so wine has no such row. The locale
# is C: the host's printing must not depend on it (wine is given UTF-8 to read the command
# line's bytes as).
host_finds_names() {
    local preset=$1 example=build/$1/example-host runner=() program=./example_host
    host_runs "$preset" "$PWD/build/$preset/moved" >/dev/null || return 1
    local names=(
        $'caf\xC3\xA9.fx' $'\xE6\xBC\xA2\xE5\xAD\x97.fx' $'\xF0\x9F\x98\x80' 'with space'
    )
    if [[ $preset == windows* ]]; then
        runner=(env LC_ALL=C.UTF-8 "$PWD/cmake/wine-run")
        program=./example_host.exe
        names+=($'sub\\\xC3\xA9.fx')
    else
        runner=(env LC_ALL=C)
        names+=($'\xFF' $'raw\xC3(\x80.fx' 'a\b.fx' '\')
    fi
    local dir=$example/names name output first
    rm -rf "$dir"
    mkdir -p "$dir/sub"
    for name in "${names[@]}"; do
        if [[ $preset == windows* ]]; then : >"$dir/${name//\\//}"; else : >"$dir/$name"; fi ||
            return 1
    done
    for name in "${names[@]}"; do
        output=$(cd "$dir" && "${runner[@]}" "$PWD/../$program" "$name") || {
            echo "  $preset: not found: $(printf '%q' "$name")" >&2
            return 1
        }
        first=${output%%$'\n'*}
        first=${first%$'\r'}
        if [[ $preset == windows* ]]; then
            [[ $first == [A-Z]:\\*"\\$name" ]] || {
                echo "  $preset: $(printf '%q' "$name") printed as $(printf '%q' "$first")" >&2
                return 1
            }
        else
            [[ $first == "$(realpath "$dir")/$name" ]] || {
                echo "  $preset: $(printf '%q' "$name") printed as $(printf '%q' "$first")" >&2
                return 1
            }
        fi
    done
}

# The project added with add_subdirectory: the same ZYL:: names link, the requirement of
# C++17 comes along, and none of our tests is configured.
subproject() {
    local source=build/linux/subproject-src build=build/linux/subproject
    rm -rf "$source" "$build"
    mkdir -p "$source"
    cat >"$source/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(consumer LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 14)
add_subdirectory("$PWD" zyl)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE ZYL::Devices ZYL::Objects)
CMAKE
    cat >"$source/main.cpp" <<'CPP'
#include "ZYLDevices.h"
// No module loaded: no handler is installed.
int main() { return ZYL::Devices::Sys::FileHandler() == nullptr ? 0 : 1; }
CPP
    cmake -S "$source" -B "$build" -G Ninja >/dev/null || return 1
    ! grep -q objects_test "$build/build.ninja" || return 1
    cmake --build "$build" --parallel "$(nproc)" --target consumer >/dev/null || return 1
    "$build/consumer" || return 1
}

zyl_case "README shows examples/host/main.cpp" readme_shows examples/host/main.cpp
zyl_case "README shows examples/host/CMakeLists.txt" readme_shows examples/host/CMakeLists.txt
for preset in linux windows windows-msvc; do
    zyl_case "$preset: installed, moved, built at C++14 and run" moved_prefix "$preset"
    zyl_case "$preset: release archive as a prefix" archive_prefix "$preset"
done
for preset in linux windows windows-msvc; do
    zyl_case "$preset: the README's host finds and prints every name" host_finds_names "$preset"
done
zyl_case "linux: install with LIBDIR lib64" lib64_install
zyl_case "linux: a host built through pkg-config" pkg_config_host
zyl_case "linux: the project as a subdirectory" subproject
zyl_cases_end
