"""The Python user's sweep: deletes every directory directly under argv[1] that holds no
file named wip, with os.scandir and shutil.rmtree."""
import os
import shutil
import sys

with os.scandir(sys.argv[1]) as entries:
    for entry in entries:
        if not entry.is_dir(follow_symlinks=False):
            continue
        with os.scandir(entry.path) as inner:
            live = any(e.name == "wip" and not e.is_dir(follow_symlinks=False) for e in inner)
        if not live:
            shutil.rmtree(entry.path)
