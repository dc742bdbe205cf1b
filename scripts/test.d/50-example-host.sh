# The package as a host consumes it: install each platform's build, build examples/host
# against the installed package with find_package(ZYL CONFIG), and run it.
example_host() {
    local preset=$1 build=build/$1
    local prefix=$PWD/$build/install example=$build/example-host
    local toolchain=() runner=() program=./example_host
    case $preset in
    windows)
        toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake")
        ;;
    windows-msvc)
        # A host built with Microsoft's toolset gets its start-up code and operator new
        # from that toolset; here the build's own stand-ins take their place (and, as in
        # the toolchain file, no default libraries).
        local runtime="$PWD/$build/lib/zyl_msvc_runtime.lib $PWD/$build/platform/msvc/vcruntime140.lib"
        toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows-msvc-abi.cmake"
            "-DCMAKE_EXE_LINKER_FLAGS=-Xlinker /nodefaultlib $runtime")
        ;;
    esac
    if [[ $preset == windows* ]]; then
        runner=("$PWD/cmake/wine-run")
        program=./example_host.exe
    fi
    rm -rf "$prefix" "$example"
    # errexit does not hold inside a function called as a condition: each step says so.
    cmake --install "$build" --prefix "$prefix" >/dev/null || return 1
    # ZYL_DIR rather than a prefix path: a cross build looks for packages in its sysroot only.
    cmake -S examples/host -B "$example" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZYL_DIR="$prefix/lib/cmake/ZYL" "${toolchain[@]}" >/dev/null || return 1
    cmake --build "$example" >/dev/null || return 1

    # The host finds a file that lies in its current directory.
    local found
    found=$(cd "$example" && "${runner[@]}" "$program" CMakeCache.txt | tr -d '\r')
    echo "$preset: the example host found $found"
    [[ $found == *CMakeCache.txt ]]
}

passed=0 failed=0
for preset in linux windows windows-msvc; do
    if example_host "$preset"; then
        passed=$((passed + 1))
    else
        echo "$preset: the example host failed" >&2
        failed=$((failed + 1))
    fi
done
zyl_count_tests "$passed" "$failed"
((failed == 0))
