#!/usr/bin/env bash
# zylhost's man page, made from its help at build time, reads as a man page (man -l) and
# says what the help says: its synopsis, each command's usage, the output modes, the
# exit codes.
#   ManPageCheck.sh ZYLHOST PAGE
set -euo pipefail
tool=$1
page=$2
command -v man >/dev/null || { echo "SKIPPED: no man (man-db) to read the page"; exit 0; }
# Blanks squeezed: man lays out runs of blanks as it likes.
shown=$(MANWIDTH=100 MAN_KEEP_FORMATTING=0 man -l "$page" 2>&1 | col -bx | tr -s ' ')
failed=0
expect() {
    grep -qE -- "$1" <<<"$shown" || { echo "the man page lacks: $1" >&2; failed=1; }
}
expect '^NAME$'
expect '^ +zylhost - a host for the ZYL file-service module$'
expect '^SYNOPSIS$'
expect '^ zylhost \[GLOBAL OPTIONS\] COMMAND \[OPTIONS\] \[--\] \[ARGUMENTS\]$'
expect '^COMMANDS$'
expect '^SHELL COMMANDS$'
expect "names in the output:"
expect "exit codes:"
commands=$("$tool" --help | awk '/^commands:$|^shell commands:$/ {on = 1; next} on && /^$/ {on = 0} on {print $1}')
for command in $commands; do
    expect "^ +usage: (zylhost \\[GLOBAL OPTIONS\\] )?$command( |\$)"
done
# Every line of a command's usage is on the page as the tool prints it.
while IFS= read -r line; do
    [[ -z $line ]] && continue
    grep -qF -- "$line" <<<"$shown" || { echo "the man page lacks ls's line: $line" >&2; failed=1; }
done < <("$tool" ls --help | sed 's/^ *//' | tr -s ' ')
warnings=$(MANWIDTH=100 man -l "$page" 2>&1 >/dev/null) || true
if [[ -n $warnings ]]; then
    printf 'man -l warns:\n%s\n' "$warnings" >&2
    failed=1
fi
((failed == 0)) && echo "man page: ok"
