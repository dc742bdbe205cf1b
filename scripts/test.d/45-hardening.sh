# shellcheck shell=bash
# The shipped binaries as built, each installed into a scratch prefix: every Linux ELF
# passes hardening-check (stack protector, _FORTIFY_SOURCE, RELRO, BIND_NOW, PIE for the
# program, control-flow protection), and every Windows DLL and program, of the
# windows-msvc build and of the mingw-w64 build, allows ASLR with high entropy and a
# non-executable stack and heap. It runs on the preset builds that the preset steps have
# made by now.
zyl_need_packages devscripts jq llvm

# A library that need not import __stack_chk_fail: -fstack-protector-strong gives a
# function a canary only where it has a local array or a local whose address is taken,
# and none of this library's functions has one. Every object is still built with the
# option (the first case shows it).
no_canary_needed=(libZYLDevices.so)

# install_into PRESET: installs the preset's build into build/PRESET/hardening-prefix and
# prints that path.
install_into() {
    local prefix=$PWD/build/$1/hardening-prefix
    rm -rf "$prefix"
    cmake --install "build/$1" --prefix "$prefix" >/dev/null || return 1
    echo "$prefix"
}

# Every object that the linux build compiles had the hardening options on its command line.
linux_objects_hardened() {
    local database=build/linux/compile_commands.json missing
    missing=$(jq -r '.[] | (.command // (.arguments | join(" "))) as $c
        | select(["-fstack-protector-strong", "-fstack-clash-protection", "-fcf-protection",
                  "-D_FORTIFY_SOURCE=[23]( |$)"] | any(. as $f | $c | test($f) | not))
        | .file' "$database") || return 1
    [[ -z $missing ]] || { echo "compiled without a hardening option: $missing" >&2; return 1; }
}

# The marks of -fcf-protection (IBT and SHSTK) go into a linked binary only when every one
# of its inputs has them, the C library's start files among them. Where those lack them
# (Debian 12's glibc), no program linked there has the marks, and hardening-check's
# control-flow check cannot pass on any; what remains to check is that each of our own
# objects in the shipped binaries has them.
start_files_marked() {
    local file
    for file in crti.o crtn.o; do
        readelf -n "$(g++ -print-file-name="$file")" | grep -q 'x86 feature: .*IBT' || return 1
    done
}

# shipped_inputs BINARY...: the objects and the archives of our own that ninja linked into
# the linux build's BINARY (a name in build/linux/bin); "|" marks an archive, "||" an
# order-only input.
shipped_inputs() {
    local binary
    for binary in "$@"; do
        ninja -C build/linux -t query "bin/$binary" |
            awk '/^  input:/ {inputs = 1; next} /^  [a-z]/ {inputs = 0}
                 inputs && /^    (\| )?[^| ][^ ]*\.(o|a)$/ {print $NF}'
    done | sort -u
}

# Each object in ARCHIVE-OR-OBJECT... has the IBT and SHSTK marks.
objects_marked() {
    local input members marked
    for input in "$@"; do
        members=1
        [[ $input != *.a ]] || members=$(ar t "build/linux/$input" | wc -l)
        marked=$(readelf -n "build/linux/$input" | grep -c 'x86 feature: IBT, SHSTK')
        ((marked == members)) || { echo "$input: $marked of $members objects marked" >&2; return 1; }
    done
}

# hardening_passes FILE [OPTION...]: hardening-check passes FILE; on a miss it tells what.
hardening_passes() {
    local file=$1
    shift
    hardening-check "$@" "$file" >/dev/null || { hardening-check "$@" "$file" >&2; return 1; }
}

# Each file in build/PRESET/hardening-prefix that is a PE image has the three flags.
pe_flags_kept() {
    local prefix=$1 file headers flag count=0
    while IFS= read -r -d '' file; do
        headers=$(llvm-readobj --file-headers "$file") || return 1
        for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
            grep -q "IMAGE_DLL_CHARACTERISTICS_$flag" <<<"$headers" ||
                { echo "${file#"$prefix"/}: no $flag" >&2; return 1; }
        done
        count=$((count + 1))
    done < <(find "$prefix" -type f \( -iname '*.dll' -o -iname '*.exe' \) -print0)
    ((count > 0)) || { echo "no DLL or program in $prefix" >&2; return 1; }
}

hardening_step() {
    zyl_case "linux: every object compiled with the hardening options" linux_objects_hardened

    local prefix elves=() file name options cfi_note=
    prefix=$(install_into linux)
    mapfile -t elves < <(find "$prefix" -type f -exec sh -c \
        'readelf -h "$1" >/dev/null 2>&1 && printf "%s\n" "$1"' _ {} \; | sort)
    # The host libraries, the module and zylhost at least.
    ((${#elves[@]} >= 4)) || { echo "only ${#elves[@]} ELF files installed" >&2; return 1; }

    local cfi_options=()
    if ! start_files_marked; then
        cfi_options=(--nocfprotection)
        cfi_note=" (control flow: the C start files are unmarked here)"
        local built=() inputs=()
        for file in "${elves[@]}"; do built+=("$(basename "$file")"); done
        mapfile -t inputs < <(shipped_inputs "${built[@]}")
        ((${#inputs[@]})) || { echo "ninja names no inputs of ${built[*]}" >&2; return 1; }
        zyl_case "linux: our objects in the shipped binaries carry IBT and SHSTK" \
            objects_marked "${inputs[@]}"
    fi

    for file in "${elves[@]}"; do
        name=$(basename "$file")
        options=("${cfi_options[@]}")
        if [[ " ${no_canary_needed[*]} " == *" ${name%%.so*}.so "* ]] &&
            ! nm -D "$file" | grep -q ' U __stack_chk_fail'; then
            options+=(--nostackprotector)
        fi
        zyl_case "linux: hardening-check ${file#"$prefix"/}$cfi_note" \
            hardening_passes "$file" "${options[@]}"
    done

    for preset in windows-msvc windows; do
        prefix=$(install_into "$preset")
        zyl_case "$preset: every DLL and program keeps DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT" \
            pe_flags_kept "$prefix"
    done
    zyl_cases_end
}
hardening_step
