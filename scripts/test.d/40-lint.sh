# shellcheck shell=bash
# The tree's own rules: every C++ file is clang-format clean, and clang-tidy (the checks in
# .clang-tidy) finds nothing in the files of the linux build's compile database, which the
# linux preset wrote. Windows-only files are not in it; the windows build's -Werror holds
# for them.
zyl_need_packages clang-format clang-tidy

format_clean() {
    local files
    mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null ||
        find host platform module filehandler tempstore binaryio tools tests bench fuzz \
            examples -name '*.cpp' -o -name '*.h')
    ((${#files[@]})) || return 1
    clang-format --dry-run --Werror "${files[@]}" || return 1
}

tidy_clean() {
    local database=build/linux/compile_commands.json
    [[ -f $database ]] || { echo "no $database: the linux preset did not configure" >&2; return 1; }
    # Our source folders only: never GoogleTest's sources, should the build hold them.
    run-clang-tidy -p build/linux -j "$(nproc)" -quiet \
        "$PWD/(host|platform|module|filehandler|tempstore|binaryio|tools|tests|bench|fuzz|examples)/" \
        >build/linux/clang-tidy.log 2>&1 || {
        grep -E -A3 'warning:|error:' build/linux/clang-tidy.log >&2
        return 1
    }
}

# The module's folders reach one another's headers only through the include directories of
# their CMake targets, never by a path that climbs out of the folder: so the layers that
# filehandler/CMakeLists.txt and tempstore/CMakeLists.txt draw (temporary storage builds on
# the handler, never the reverse) hold in the sources too.
includes_within_layers() {
    local climbing
    climbing=$(git grep -nE '^\s*#\s*include\s*"\.\./' -- filehandler tempstore module binaryio) &&
        { echo "$climbing" >&2; return 1; }
    return 0
}

zyl_case "clang-format" format_clean
zyl_case "includes within layers" includes_within_layers
zyl_case "clang-tidy" tidy_clean
zyl_cases_end
