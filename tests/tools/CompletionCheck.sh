#!/usr/bin/env bash
# zylhost's bash completion offers what the tool's help lists: every command, each
# command's own options, the global options; and directories or files where an operand
# or a value names one.
#   CompletionCheck.sh ZYLHOST COMPLETION-FILE SCRATCH
set -euo pipefail
tool=$(realpath "$1")
completion=$(realpath "$2")
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch/adir" "$scratch/bdir"
: >"$scratch/afile"
cd "$scratch"
# shellcheck source=/dev/null
source "$completion"

failed=0
# complete WORD...: the words of the line, the last one being completed.
complete_line() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _zylhost
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}
expect() {
    local what=$1 expected=$2 got
    shift 2
    got=$(complete_line "$@")
    if [[ $got != "$expected" ]]; then
        printf '%s: completing "%s" gave\n%s\nexpected\n%s\n' "$what" "$*" "$got" "$expected" >&2
        failed=1
    fi
}
# Every word of the list is offered.
expect_all() {
    local what=$1 list=$2 word got
    shift 2
    got=$(complete_line "$@")
    for word in $list; do
        grep -qxF -- "$word" <<<"$got" || {
            printf '%s: completing "%s" does not offer %s\n' "$what" "$*" "$word" >&2
            failed=1
        }
    done
}

help=$("$tool" --help)
commands=$(awk '/^commands:$/ {on = 1; next} on && /^$/ {exit} on {print $1}' <<<"$help")
[[ -n $commands ]] || { echo "zylhost --help lists no commands" >&2; exit 1; }
expect_all "the commands" "$commands" zylhost ''
expect_all "the commands after global options" "$commands" zylhost -q --module m ''
expect_all "the global options" "$(grep -Eo -- '(^| )--?[a-z][a-z-]*' <<<"$(sed -n '/^global options:$/,/^$/p' <<<"$help")")" zylhost -
for command in $commands; do
    options=$("$tool" "$command" --help | grep -Eo -- '^ +(-[a-zA-Z0-9], )?--[a-z-]+|^ +-[a-zA-Z0-9] ' | tr ',' ' ')
    expect_all "the options of $command" "$options" zylhost "$command" -
done
expect "ls completes a directory" "adir" zylhost ls a
expect "cp completes a file" $'adir\nafile' zylhost cp a
expect "--temp-root completes a directory" $'adir\nbdir' zylhost --temp-root ''
expect "--in completes a location after a comma" "exe,shader" zylhost find --in exe,sh
expect "help completes a command" "rmtree" zylhost help rmt
((failed == 0)) && echo "completion: ok"
