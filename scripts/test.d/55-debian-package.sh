# shellcheck shell=bash
# The Debian packages as Debian would take them: the deb preset (a build for the prefix
# /usr) makes them, lintian finds no error in any of them, each package holds what its
# name promises, and the packages unpacked into a scratch root are a working install:
# zylhost runs its tour there, and a host builds against the CMake package and pkg-config
# files in the multiarch library directory.
zyl_need_packages lintian dpkg-dev help2man man-db bash-completion pkg-config file binutils

deb_build=build/deb
deb_packages=$deb_build/package
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

make_packages() {
    cmake --preset deb >/dev/null || return 1
    cmake --build --preset deb --parallel "$(nproc)" >/dev/null || return 1
    rm -rf "$deb_packages"
    cmake --build --preset deb --target package >/dev/null || return 1
    # A package per library (named after its soname; the module's has no version), the
    # development files and the tool: nothing else.
    local package name
    for package in "$deb_packages"/*.deb; do
        name=$(dpkg-deb --field "$package" Package)
        [[ $name =~ ^(libzyl[a-z]+8\.1|libzylfilehandler|libzyl-dev|zylhost)$ ]] ||
            { echo "an unexpected package: $name" >&2; return 1; }
    done
}

# lintian on every package, the debug-symbol ones too: no error. The warnings are shown;
# docs name the ones that stay and why.
lintian_clean() {
    local report
    report=$(lintian --pedantic --info "$deb_packages"/*.deb "$deb_packages"/*.ddeb 2>&1 |
        grep -v '^running with root privileges') || true
    grep -E '^[EW]:' <<<"$report" | sed 's/^/  /' || true
    ! grep -q '^E:' <<<"$report" || return 1
}

# package_holds PACKAGE PATTERN...: every pattern matches a path in the package.
package_holds() {
    local package=$1 listing pattern
    shift
    listing=$(dpkg-deb --contents "$deb_packages/${package}"_*.deb | awk '{print $6}') || return 1
    for pattern in "$@"; do
        grep -qE "^\./$pattern\$" <<<"$listing" || {
            echo "$package lacks $pattern" >&2
            return 1
        }
    done
}

split_as_debian_does() {
    local libdir="usr/lib/$multiarch"
    package_holds libzylobjects8.1 "$libdir/libZYLObjects\.so\.8\.1(\.401\.0)?" || return 1
    package_holds libzyldevices8.1 "$libdir/libZYLDevices\.so\.8\.1(\.401\.0)?" || return 1
    package_holds libzyltext8.1 "$libdir/libZYLText\.so\.8\.1(\.401\.0)?" || return 1
    package_holds libzylfilehandler "$libdir/libZYLFileHandler\.so" || return 1
    package_holds libzyl-dev "usr/include/ZYLDevices\.h" "$libdir/libZYLObjects\.so" \
        "$libdir/cmake/ZYL/ZYLConfig\.cmake" "$libdir/pkgconfig/ZYLDevices\.pc" \
        "usr/share/doc/libzyl-dev/guide\.md" || return 1
    package_holds zylhost "usr/bin/zylhost" "usr/share/man/man1/zylhost\.1\.gz" \
        "usr/share/bash-completion/completions/zylhost" || return 1
    local package
    for package in "$deb_packages"/*.deb; do
        # Each package's documents under its own name.
        local name
        name=$(dpkg-deb --field "$package" Package)
        package_holds "$name" "usr/share/doc/$name/copyright" \
            "usr/share/doc/$name/changelog\.Debian\.gz" || return 1
        # Stripped: the symbols are in the -dbgsym package.
        if dpkg-deb --contents "$package" | awk '/^-/ {print $6}' | grep -E '(\.so[.0-9]*|/zylhost)$' >/dev/null; then
            [[ -f $deb_packages/${name}-dbgsym_$(dpkg-deb --field "$package" Version)_$(dpkg-deb --field "$package" Architecture).ddeb ]] || {
                echo "$name has no -dbgsym package" >&2
                return 1
            }
        fi
    done
    # Nothing under the plain lib directory: the libraries are multiarch.
    for package in "$deb_packages"/libzyl*.deb; do
        ! dpkg-deb --contents "$package" | awk '{print $6}' | grep -E '^\./usr/lib/[^/]+\.so' >/dev/null ||
            { echo "$package has a library in usr/lib" >&2; return 1; }
    done
}

# The packages unpacked into a root: a working install. (No "| grep -q" here: pipefail
# would fail a pipeline whose writer grep leaves early.)
unpacked_root=$PWD/$deb_build/root
unpack_all() {
    rm -rf "$unpacked_root"
    local package
    for package in "$deb_packages"/*.deb; do
        dpkg-deb --extract "$package" "$unpacked_root" || return 1
    done
}

installed_tool_runs() {
    local tool=$unpacked_root/usr/bin/zylhost
    [[ $(file "$tool") == *", stripped"* ]] || { echo "zylhost is not stripped" >&2; return 1; }
    [[ $("$tool" demo -q) == "demo: every step gave what it should"* ]] || return 1
    # Its libraries are the unpacked ones, found through its run path.
    local linked
    linked=$(ldd "$tool") || return 1
    grep -qE "libZYLObjects.so.8.1 => $unpacked_root/usr/(bin/\.\./)?lib/$multiarch/" <<<"$linked" || {
        echo "the installed zylhost links other libraries:" >&2
        echo "$linked" >&2
        return 1
    }
}

installed_man_page_reads() {
    local page=$unpacked_root/usr/share/man/man1/zylhost.1.gz
    local shown
    shown=$(MANWIDTH=80 man -l "$page") || return 1
    [[ $shown == *"zylhost - a host for the ZYL file-service module"* ]] || return 1
}

# A host built against the unpacked packages: through the CMake package and through
# pkg-config, both in lib/<multiarch>.
host_builds_against_packages() {
    local libdir=$unpacked_root/usr/lib/$multiarch example=$PWD/$deb_build/example-host
    rm -rf "$example"
    cmake -S examples/host -B "$example" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZYL_DIR="$libdir/cmake/ZYL" >/dev/null || return 1
    cmake --build "$example" >/dev/null || return 1
    (cd "$example" && ./example_host CMakeCache.txt >/dev/null) || return 1
    local flags module
    flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs ZYLDevices ZYLText) ||
        return 1
    module=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --variable=module ZYLDevices) || return 1
    [[ $(realpath "$module") == "$libdir/libZYLFileHandler.so" ]] || return 1
    # shellcheck disable=SC2086 # the flags are words
    c++ -std=c++17 examples/host/main.cpp $flags -ldl -Wl,-rpath,"$libdir" \
        -o "$example/pkg-config-host" || return 1
    (cd "$example" && ./pkg-config-host CMakeCache.txt >/dev/null) || return 1
}

zyl_case "deb: the packages are made" make_packages
zyl_case "deb: lintian finds no error" lintian_clean
zyl_case "deb: split and named as Debian does, multiarch, stripped" split_as_debian_does
zyl_case "deb: the packages unpack into a root" unpack_all
zyl_case "deb: the installed zylhost runs its tour" installed_tool_runs
zyl_case "deb: man -l of the installed page" installed_man_page_reads
zyl_case "deb: a host builds through CMake and pkg-config in lib/$multiarch" host_builds_against_packages
zyl_cases_end
