# shellcheck shell=bash
# docs/reference.md against the headers a host gets: every declaration block there,
# compiled against the installed package (g++ and clang), so that the reference cannot
# drift from the headers. The Linux headers only: the Windows ones are the same files, and
# the reference gives the one type that differs (SystemChar) as Linux has it.
zyl_need_packages python3

reference_compiles() {
    local build=$PWD/build/linux prefix=$PWD/build/linux/reference-prefix compiler
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null || return 1
    python3 scripts/lib/reference_checks.py docs/reference.md >"$build/reference-checks.cpp" ||
        return 1
    for compiler in g++ clang++; do
        "$compiler" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" \
            "$build/reference-checks.cpp" || return 1
    done
    echo "  $(tail -n 1 "$build/reference-checks.cpp" | sed 's|^// ||') checked"
}

# The checks catch what they are for: a reference with one parameter type changed fails.
reference_drift_fails() {
    local build=$PWD/build/linux prefix=$PWD/build/linux/reference-prefix
    sed 's|IsDirectory(KString\* path)|IsDirectory(const KString* path)|' docs/reference.md \
        >"$build/reference-drifted.md" || return 1
    ! cmp -s docs/reference.md "$build/reference-drifted.md" || return 1
    python3 scripts/lib/reference_checks.py "$build/reference-drifted.md" \
        >"$build/reference-drifted.cpp" || return 1
    ! g++ -std=c++17 -fsyntax-only -I"$prefix/include" "$build/reference-drifted.cpp" \
        2>/dev/null || return 1
}

zyl_case "docs/reference.md compiles against the installed headers" reference_compiles
zyl_case "a drifted declaration fails to compile" reference_drift_fails
zyl_cases_end
