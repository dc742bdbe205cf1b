#!/usr/bin/env bash
# A lesser sweep, for comparison: deletes every directory directly under $1 that holds no
# file named wip, with one find for the directories, one for the markers and one rm -rf.
# It never takes the directory of an owner that was killed (its wip stays behind unlocked)
# and does not spare one that is still being set up.
set -euo pipefail
export LC_ALL=C
cd "$1"
comm -23 <(find . -mindepth 1 -maxdepth 1 -type d | sort) \
    <(find . -mindepth 2 -maxdepth 2 -name wip -type f -printf '%h\n' | sort) |
    xargs -r -d '\n' rm -rf --
