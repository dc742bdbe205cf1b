"""The Python user's sweep, the job ClearTempDirectory does: deletes every directory directly
under argv[1] that was last written over 10 seconds ago and whose owner has ended, because it
holds no file named wip or because nobody holds a lock on its wip; os.scandir, fcntl.flock
and shutil.rmtree."""
import fcntl
import os
import shutil
import sys
import time

GRACE_SECONDS = 10


def owner_is_live(directory):
    try:
        marker = os.open(os.path.join(directory, "wip"), os.O_RDONLY | os.O_NONBLOCK)
    except FileNotFoundError:
        return False
    try:
        fcntl.flock(marker, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(marker)


now = time.time()
with os.scandir(sys.argv[1]) as entries:
    for entry in entries:
        if not entry.is_dir(follow_symlinks=False):
            continue
        if now - entry.stat(follow_symlinks=False).st_mtime < GRACE_SECONDS:
            continue
        if not owner_is_live(entry.path):
            shutil.rmtree(entry.path)
