#!/usr/bin/env bash
# zylhost on POSIX prints a name as the bytes that the file system holds (with -N, unquoted),
# and a name given as those bytes names that entry.
#   NamesCheck.sh ZYLHOST SCRATCH
set -euo pipefail
tool=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/d" "$scratch/beside"
cd "$scratch"
printf kept >beside/sentinel

names=($'\xff' $'\xc3(' $'\xed\xa0\x80' 'a\b' '..\beside' $'\xef\xbf\xbd' $'line\nbreak')
for name in "${names[@]}"; do
    printf '%s' "$name" >"d/$name"
done
mkdir "d/sub"
for name in "${names[@]}"; do
    printf '%s' "$name" >"d/sub/$name"
done

# Unquoted, each name is its bytes and a line break: the name with one takes two lines.
listed=$("$tool" ls -N d --files | LC_ALL=C sort)
expected=$(printf '%s\n' "${names[@]}" | LC_ALL=C sort)
if [[ $listed != "$expected" ]]; then
    echo "ls prints other names:" >&2
    printf '%s\n' "$listed" | od -c >&2
    exit 1
fi

for name in "${names[@]}"; do
    "$tool" cp "d/$name" copy >/dev/null
    [[ $(cat copy) == "$name" ]] || { echo "cp of $(printf %q "$name") copied another file" >&2; exit 1; }
    "$tool" rm "d/$name" >/dev/null
    [[ ! -e "d/$name" ]] || { echo "rm left $(printf %q "$name")" >&2; exit 1; }
done
"$tool" rmtree d >/dev/null
[[ ! -e d ]] || { echo "rmtree left d" >&2; exit 1; }
[[ $(cat beside/sentinel) == kept ]] || { echo "the sentinel beside the tree changed" >&2; exit 1; }
echo "names: ok"
