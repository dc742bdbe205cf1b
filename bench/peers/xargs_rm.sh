#!/bin/sh
# Deletes a tree as a user would who wants it gone fast: its top-level entries shared out
# among N rm -rf processes at once, then the emptied top. usage: xargs_rm.sh TREE N
set -eu
tree=$1 threads=$2
entries=$(find "$tree" -mindepth 1 -maxdepth 1 | wc -l)
# A few batches per process, so that the processes that end first take on more.
per=$(( entries / (threads * 4) ))
[ "$per" -ge 1 ] || per=1
find "$tree" -mindepth 1 -maxdepth 1 -print0 | xargs -0 -P "$threads" -n "$per" rm -rf --
rmdir -- "$tree"
