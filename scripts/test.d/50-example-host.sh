# The package as a host consumes it: install each platform's build, build examples/host
# against the installed package with find_package(ZYL CONFIG), and run it.
example_host() {
    local preset=$1 build=build/$1
    local prefix=$PWD/$build/install example=$build/example-host
    local toolchain=() runner=() program=./example_host
    if [[ $preset == windows ]]; then
        toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake")
        runner=("$PWD/cmake/wine-run")
        program=./example_host.exe
    fi
    rm -rf "$prefix" "$example"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    # ZYL_DIR as well: the cross toolchain searches packages only below its sysroot, where
    # CMAKE_PREFIX_PATH is re-rooted; a package directory given by name is taken as it is.
    cmake -S examples/host -B "$example" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_PREFIX_PATH="$prefix" -DZYL_DIR="$prefix/lib/cmake/ZYL" "${toolchain[@]}" >/dev/null
    cmake --build "$example" >/dev/null

    # The host finds a file that lies in its current directory.
    local found
    found=$(cd "$example" && "${runner[@]}" "$program" CMakeCache.txt | tr -d '\r')
    echo "$preset: the example host found $found"
    [[ $found == *CMakeCache.txt ]]
}

passed=0 failed=0
for preset in linux windows; do
    if (set -e; example_host "$preset"); then
        passed=$((passed + 1))
    else
        echo "$preset: the example host failed" >&2
        failed=$((failed + 1))
    fi
done
zyl_count_tests "$passed" "$failed"
((failed == 0))
