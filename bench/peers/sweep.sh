#!/usr/bin/env bash
# The shell user's sweep, the job ClearTempDirectory does: deletes every directory directly
# under $1 that was last written over 10 seconds ago and whose owner has ended, because it
# holds no file named wip or because nobody holds a lock on its wip (flock -n takes it).
set -euo pipefail
export LC_ALL=C
cd "$1"
find . -mindepth 1 -maxdepth 1 -type d ! -newermt '10 seconds ago' -print0 |
    while IFS= read -r -d '' directory; do
        if [[ -f $directory/wip ]] && ! flock -n -x "$directory/wip" true; then
            continue # a live owner holds it
        fi
        printf '%s\0' "$directory"
    done |
    xargs -r -0 rm -rf --
