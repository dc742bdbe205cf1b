"""The workloads: how each input is built, what runs on it on our side and on the peer's,
the goal, and the system-call check."""

import fcntl
import os
import shutil
import subprocess
import time
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = os.path.join(HERE, "peers")

STAT_CALLS = ("stat", "lstat", "fstat", "newfstatat", "fstatat64", "statx")
DATA_CALLS = ("read", "write", "pread64", "pwrite64", "readv", "writev", "preadv", "pwritev")


@dataclass
class Side:
    """One contender: its command, and which figure of a run is its time: "wall" for the
    process's wall time, or a field of the driver's result line."""

    label: str
    argv: list
    measure: str = "wall"
    dry_argv: list = None  # the same run without the operation, to take set-up calls away
    count_calls: bool = True
    verified: bool = True  # whether the workload's check of the result applies to this side
    trace_argv: list = None  # the run to count system calls on, when not argv


@dataclass
class Workload:
    name: str
    title: str
    units: int
    unit: str
    goal: float  # the highest acceptable ratio of our time to the peer's
    prepare: object  # builds the input afresh; never timed
    ours: Side
    peer: Side  # None when the ratio is taken within our own run (first and last fields)
    extras: list = field(default_factory=list)  # peers shown for information, no goal
    check_calls: object = None  # (calls per system call, units) -> (ok, text)
    verify: object = None  # raises AssertionError when our run left a wrong result
    note: str = ""
    memory: bool = False  # report peak memory against the listed names
    names_utf8: int = 0  # the listed names' own size on disk, for the memory report
    expect: dict = None  # fields that our run's result line must hold
    rss_below_peer: str = None  # the side whose peak memory must stay below the peer's


def _fresh(path):
    if os.path.lexists(path):
        subprocess.run(["rm", "-rf", "--", path], check=True)
    os.makedirs(path)


def _make_files(directory, names, data=b""):
    folder = os.open(directory, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for name in names:
            handle = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=folder)
            if data:
                os.write(handle, data)
            os.close(handle)
    finally:
        os.close(folder)


def _write_file(path, size):
    block = os.urandom(1 << 20)
    with open(path, "wb") as out:
        left = size
        while left > 0:
            out.write(block[: min(left, len(block))])
            left -= len(block)
        out.flush()
        os.fsync(out.fileno())


def _scaled(count, scale, least=1):
    return max(least, int(round(count * scale)))


def _total(counts, names):
    return sum(counts.get(name, 0) for name in names)


def all_workloads(driver, work, scale):
    """Every workload at the given scale (1 for the sizes that the goals are set for), with
    inputs under the directory work."""
    workloads = []
    D = [driver]
    host = os.path.join(os.path.dirname(driver), "zylhost")
    threads = min(len(os.sched_getaffinity(0)), 8)
    if "ZYL_DELETE_THREADS" in os.environ:
        threads = max(1, int(os.environ["ZYL_DELETE_THREADS"]))

    def drier(argv):
        return [argv[0], "--dry", *argv[1:]]

    # Deleting a tree.
    dirs, per_dir = _scaled(500, scale), 100
    tree = os.path.join(work, "delete", "tree")

    def prepare_tree():
        _fresh(tree)
        for d in range(dirs):
            sub = os.path.join(tree, f"d{d:03d}")
            os.mkdir(sub)
            _make_files(sub, (f"f{f:03d}" for f in range(per_dir)))

    def tree_gone():
        assert not os.path.lexists(tree), "the tree is still there"

    entries = dirs * per_dir + dirs + 1
    ours = D + ["delete-tree", tree]
    workloads.append(Workload(
        "delete-tree", f"delete a tree of {dirs * per_dir:,} files in {dirs:,} directories",
        entries, "entry", 0.6, prepare_tree, Side("DeleteDirectory", ours, dry_argv=drier(ours)),
        Side("rm -rf", ["rm", "-rf", tree]),
        check_calls=lambda c, u: (sum(c.values()) / u <= 1.2, "<= 1.2 calls per entry"),
        verify=tree_gone,
        note="DeleteDirectory opens each directory relative to its parent and unlinks every "
             "entry relative to the directory it holds open, as rm -rf does; past a thousand "
             f"entries it shares the subdirectories out among {threads} threads."))

    # The same tree against rm -rf processes side by side, as many as our threads.
    workloads.append(Workload(
        "delete-tree-xargs",
        f"delete a tree of {dirs * per_dir:,} files in {dirs:,} directories, "
        f"N = {threads} at once", entries, "entry", 1.10, prepare_tree,
        Side("DeleteDirectory", ours, dry_argv=drier(ours)),
        Side(f"xargs -P {threads} rm -rf",
             [os.path.join(PEERS, "xargs_rm.sh"), tree, str(threads)], count_calls=False),
        verify=tree_gone,
        note=f"N is the number of threads that our delete uses ({threads}: the processors "
             "that the process may run on, at most 8); the peer gives each of N rm -rf "
             "processes a quarter of its share of the top directories at a time."))

    # A small tree: no thread may start, and the walk costs what the serial one costs.
    small_tree = os.path.join(work, "delete", "small")

    def prepare_small_tree():
        _fresh(small_tree)
        for d in range(10):
            sub = os.path.join(small_tree, f"d{d}")
            os.mkdir(sub)
            _make_files(sub, (f"f{f}" for f in range(10)))

    def small_gone():
        assert not os.path.lexists(small_tree), "the tree is still there"

    ours_small = D + ["delete-tree", small_tree]
    serial_small = ["env", "ZYL_DELETE_THREADS=1", *ours_small]
    workloads.append(Workload(
        "delete-small", "delete a tree of 100 files in 10 directories, in the process",
        111, "entry", 1.0, prepare_small_tree,
        Side("DeleteDirectory", ours_small, "seconds", dry_argv=drier(ours_small)),
        Side("the serial walk (ZYL_DELETE_THREADS=1)", serial_small, "seconds",
             count_calls=False),
        verify=small_gone,
        note="a tree of fewer than a thousand entries never starts a thread, and its walk "
             "never asks for the processors or the environment that size the pool."))

    # Deleting a chain of directories, one file at each level: the walk holds a bounded
    # number of them open and reopens the rest through ".." on the way back.
    depth = _scaled(10_000, scale, least=20)
    chain = os.path.join(work, "delete", "chain")

    def prepare_chain():
        _fresh(chain)
        folder = os.open(chain, os.O_RDONLY | os.O_DIRECTORY)
        for _ in range(depth):
            os.close(os.open("f", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=folder))
            os.mkdir("d", dir_fd=folder)
            inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=folder)
            os.close(folder)
            folder = inner
        os.close(folder)

    def chain_gone():
        assert not os.path.lexists(chain), "the chain is still there"

    ours = D + ["delete-tree", chain]
    workloads.append(Workload(
        "delete-chain", f"delete a chain of directories {depth:,} deep, a file at each level",
        2 * depth + 1, "entry", 1.10, prepare_chain,
        Side("DeleteDirectory", ours, dry_argv=drier(ours)),
        Side("rm -rf", ["rm", "-rf", chain]),
        verify=chain_gone,
        note="Deeper than a recursion or a descriptor per level allows: the walk holds at "
             "most 16 directories open and reopens the others through \"..\", checked by "
             "device and inode."))

    # Deleting one directory of a million files.
    many = _scaled(1_000_000, scale, least=100)
    big = os.path.join(work, "delete", "big")

    def prepare_big():
        _fresh(big)
        _make_files(big, (f"f{f:07d}" for f in range(many)))

    def big_gone():
        assert not os.path.lexists(big), "the directory is still there"

    ours = D + ["delete-tree", big]
    workloads.append(Workload(
        "delete-wide", f"delete one directory of {many:,} files",
        many + 1, "entry", 1.0, prepare_big,
        Side("DeleteDirectory", ours, dry_argv=drier(ours)),
        Side("rm -rf", ["rm", "-rf", big]),
        extras=[Side("zylhost rmtree", [host, "rmtree", big], count_calls=False)],
        rss_below_peer="zylhost rmtree",
        check_calls=lambda c, u: (sum(c.values()) / u <= 1.2, "<= 1.2 calls per entry"),
        verify=big_gone,
        note="The files are unlinked in batches of up to 100,000 in the order of their inode "
             "numbers, as rm -rf does, so that the inode table is written from one end to the "
             "other."))

    # Listing one large directory.
    files, subdirs = _scaled(180_000, scale), _scaled(20_000, scale)
    folder = os.path.join(work, "list", "dir")

    def prepare_listing():
        _fresh(folder)
        _make_files(folder, (f"file{f:06d}.dat" for f in range(files)))
        for d in range(subdirs):
            os.mkdir(os.path.join(folder, f"dir{d:05d}"))

    listed = files + subdirs
    utf8 = {"files": sum(len(f"file{f:06d}.dat") for f in range(files)),
            "dirs": sum(len(f"dir{d:05d}") for d in range(subdirs))}
    no_stat = lambda c, u: (_total(c, STAT_CALLS) / u <= 0.01, "no per-entry stat")
    note = ("FindFiles makes one KString on the host heap for each name it keeps; the "
            "enumeration turns only those names into wide text.")
    ours = D + ["list", folder, "dirs"]
    workloads.append(Workload(
        "list-dirs", f"list directories only among {files:,} files and {subdirs:,} directories",
        listed, "entry", 1.0, prepare_listing,
        Side("FindFiles", ours, dry_argv=drier(ours)),
        Side("ls -f", ["ls", "-f", folder]),
        check_calls=no_stat, note=note, memory=True, names_utf8=utf8["dirs"]))
    # The files are most of the entries, and a caller's list of them is most of the memory:
    # ls -f writes each name out and keeps none, so it never pays for the pages that the
    # names take. The row is timed inside the process, the listing and the release of the
    # names, against a readdir loop that keeps them in the same list; ls -f is information.
    ours = D + ["list", folder, "files"]
    loop = D + ["list-loop", folder, "files"]
    workloads.append(Workload(
        "list-files", f"list files only among {files:,} files and {subdirs:,} directories, "
                      "in the process",
        listed, "entry", 1.0, prepare_listing,
        Side("FindFiles", ours, "seconds", dry_argv=drier(ours)),
        Side("C readdir loop into a ListOfStrings", loop, "seconds", dry_argv=drier(loop)),
        extras=[Side("ls -f", ["ls", "-f", folder], count_calls=False)],
        check_calls=no_stat,
        note=note + " Timed with the release of the names, against a readdir loop that keeps "
                    "each name as a KString in a ListOfStrings (bench/PeerLoops.cpp, ListLoop); "
                    "the ls -f row, whole processes, keeps no name.",
        memory=True, names_utf8=utf8["files"]))

    # Searching the shader paths.
    paths = _scaled(1000, scale)
    roots = os.path.join(work, "find")
    listing = os.path.join(work, "find.list")
    name = "basic.fx"
    repeats = "21"

    for hit in (False, True):
        def prepare_search(hit=hit):
            _fresh(roots)
            with open(listing, "w") as out:
                for p in range(paths):
                    directory = os.path.join(roots, f"shaders{p:04d}")
                    os.mkdir(directory)
                    out.write(directory + "/\n")
            if hit:
                _make_files(directory, [name])

        ours = D + ["find-file", listing, name, repeats]
        loop = D + ["access-loop", listing, name, repeats]
        workloads.append(Workload(
            "find-hit" if hit else "find-miss",
            f"FindFile {'hitting in the last' if hit else 'missing in all'} of {paths:,} "
            "shader paths, time per try", paths, "try", 1.0, prepare_search,
            Side("FindFile", ours, "per_try", dry_argv=drier(ours), trace_argv=ours[:-1] + ["1"]),
            Side("C faccessat loop", loop, "per_try", dry_argv=drier(loop),
                 trace_argv=loop[:-1] + ["1"]),
            extras=[Side("Python os.path.exists", ["python3", os.path.join(PEERS, "exists_loop.py"),
                                                   listing, name, repeats], "per_try",
                         count_calls=False)],
            check_calls=lambda c, u: (round(sum(c.values()) / u, 2) == 1.0,
                                      "one call per try"),
            expect={"found": 1.0 if hit else 0.0},
            note="FindFile reads each entry through the virtual ShaderPath; the name and each "
                 "list entry are in the system's bytes already (the name once per search, an "
                 "entry once per change of its list), and the name stands at the end of the "
                 "search's one buffer, so a try copies only its entry, right before the name, "
                 "before its one faccessat, whose answer comes straight back to the search's "
                 "loop; only a text with a \".\" or \"..\" step is resolved first. The C "
                 "loop follows a final link, FindFile does not; FindFile asks with the "
                 "process's effective user (AT_EACCESS), the C loop with the real user, for "
                 "which the kernel checks each try whether it must put on other credentials."))

    # Making directories with their parents.
    count = _scaled(10_000, scale)
    base = os.path.join(work, "mkdir", "root")
    made = [os.path.join(base, f"a{i:05d}", "b", "c") for i in range(count)]
    made_list = os.path.join(work, "mkdir.list")

    def prepare_mkdir(existing):
        _fresh(base)
        with open(made_list, "w") as out:
            out.write("\n".join(made) + "\n")
        if existing:
            for path in made:
                os.makedirs(path)

    def all_made():
        assert all(os.path.isdir(path) for path in made), "a directory is missing"

    for existing in (False, True):
        ours = D + ["make-dirs", made_list]
        workloads.append(Workload(
            "mkdir-exist" if existing else "mkdir-new",
            f"make {count:,} paths of 3 {'existing' if existing else 'new'} levels each",
            count, "path", 1.0, lambda existing=existing: prepare_mkdir(existing),
            Side("MakeDirectory", ours, dry_argv=drier(ours)),
            Side("mkdir -p", ["mkdir", "-p", *made]),
            verify=all_made,
            note="MakeDirectory tries the whole path first and, on a missing parent, makes "
                 "the parent and tries the whole path again: 2n-1 mkdir calls for n new "
                 "levels, one for an existing path."))

    # Copying a large file.
    size = max(1 << 20, int((1 << 30) * scale)) & ~0xFFFF
    source = os.path.join(work, "copy", "source")
    target = os.path.join(work, "copy", "target")

    def prepare_copy(existing):
        os.makedirs(os.path.dirname(source), exist_ok=True)
        if not os.path.exists(source) or os.path.getsize(source) != size:
            _write_file(source, size)
        if os.path.lexists(target):
            os.unlink(target)
        if existing:
            _write_file(target, size)
        os.sync()  # no write-back of earlier runs while the copy is timed

    def copied():
        assert os.path.getsize(target) == size, "the target has the wrong size"

    mib = size >> 20
    for existing in (False, True):
        ours = D + ["copy", source, target]
        workloads.append(Workload(
            "copy-existing" if existing else "copy-new",
            f"copy {mib:,} MiB onto {'an existing' if existing else 'a new'} target",
            mib, "MiB", 1.05, lambda existing=existing: prepare_copy(existing),
            Side("DoFileCopy", ours, dry_argv=drier(ours)),
            Side("cp", ["cp", source, target]),
            check_calls=lambda c, u: (_total(c, DATA_CALLS) <= 8,
                                      "no data through user space"),
            verify=copied))

    # Copying a sparse file: 1% data in 64 extents, holes between and after.
    sparse_size = max(64 << 20, int((1 << 30) * scale)) & ~0xFFFFF
    sparse_source = os.path.join(work, "copy-sparse", "source")
    sparse_target = os.path.join(work, "copy-sparse", "target")
    stride = sparse_size // 64
    extent = (sparse_size // 100 // 64) & ~0xFFF

    def prepare_sparse():
        os.makedirs(os.path.dirname(sparse_source), exist_ok=True)
        if not os.path.exists(sparse_source) or os.path.getsize(sparse_source) != sparse_size:
            block = os.urandom(extent)
            with open(sparse_source, "wb") as out:
                for at in range(0, sparse_size, stride):
                    out.seek(at + stride // 2)
                    out.write(block)
                out.truncate(sparse_size)
                out.flush()
                os.fsync(out.fileno())
        if os.path.lexists(sparse_target):
            os.unlink(sparse_target)
        os.sync()

    def sparse_copied():
        source_blocks = os.stat(sparse_source).st_blocks
        copied_blocks = os.stat(sparse_target).st_blocks
        assert os.path.getsize(sparse_target) == sparse_size, "the target has the wrong size"
        assert copied_blocks <= source_blocks, \
            f"the copy takes {copied_blocks / source_blocks:.2f} of the source's blocks"

    ours = D + ["copy", sparse_source, sparse_target]
    loop = D + ["extent-copy-loop", sparse_source, sparse_target]
    workloads.append(Workload(
        "copy-sparse", f"copy a sparse file of {sparse_size >> 20:,} MiB, 1% data in 64 extents, "
                       "in the process", sparse_size >> 20, "MiB", 1.05, prepare_sparse,
        Side("DoFileCopy", ours, "seconds", dry_argv=drier(ours)),
        Side("C SEEK_DATA/copy_file_range loop", loop, "seconds", dry_argv=drier(loop)),
        extras=[Side("cp", ["cp", sparse_source, sparse_target], count_calls=False)],
        check_calls=lambda c, u: (_total(c, DATA_CALLS) <= 8, "no data through user space"),
        verify=sparse_copied,
        note="both sides are timed inside the process, around the copy alone: the copy asks "
             "for each data extent (lseek SEEK_DATA, SEEK_HOLE) and copies it by "
             "copy_file_range to the same offset, then gives the file its length, as the C "
             "loop does; the cp row (a whole process, start-up included) is for information. "
             "Every run checks that the copy takes no more blocks than the source."))

    # Copying many small files onto existing targets, in one process.
    small = _scaled(10_000, scale, least=10)
    small_dir = os.path.join(work, "copy-small")
    pairs = os.path.join(work, "copy-small.list")

    def prepare_small():
        _fresh(small_dir)
        _make_files(small_dir, (f"s{i:05d}" for i in range(small)), os.urandom(4096))
        _make_files(small_dir, (f"t{i:05d}" for i in range(small)), b"o" * 4096)
        with open(pairs, "w") as out:
            for i in range(small):
                out.write(f"{small_dir}/s{i:05d} {small_dir}/t{i:05d}\n")
        os.sync()

    def small_copied():
        for i in (0, small - 1):
            with open(os.path.join(small_dir, f"s{i:05d}"), "rb") as a, \
                    open(os.path.join(small_dir, f"t{i:05d}"), "rb") as b:
                assert a.read() == b.read(), "a target does not hold its source"
        assert len(os.listdir(small_dir)) == 2 * small, "a stray file stays"

    ours = D + ["copy-many", pairs]
    loop = D + ["copy-loop", pairs]
    workloads.append(Workload(
        "copy-small", f"copy {small:,} files of 4 KiB onto existing targets in one process",
        small, "copy", 1.15, prepare_small,
        Side("DoFileCopy", ours, "seconds", dry_argv=drier(ours)),
        Side("C open/copy_file_range/close", loop, "seconds", dry_argv=drier(loop)),
        extras=[Side("Python shutil.copyfile",
                     ["python3", os.path.join(PEERS, "copy_loop.py"), pairs], "seconds",
                     count_calls=False)],
        check_calls=lambda c, u: (sum(c.values()) / u <= 13, "<= 13 calls per copy"),
        verify=small_copied,
        note="DoFileCopy replaces each target: a new file beside it, given the old one's owner "
             "and attributes where they differ, filled by the kernel and renamed over the "
             "target. 12 calls a copy: openat and fstat of the source and of the target, "
             "flistxattr of the target, the new file's exclusive openat (with the source's "
             "permission bits where the target has no attributes) and fstat (the owner and bits "
             "it got), one copy_file_range of the length that fstat gave, renameat and three "
             "closes; fchmod only where the umask took bits. The old file's last close, where "
             "the kernel releases it, runs on a thread of the module's beside the next copy "
             "(a futex call or so every few copies). The C loop truncates and writes the target "
             "in place (6 calls), which a failure would leave cut."))

    # Binary streams.
    total = max(1 << 20, int((256 << 20) * scale)) & ~0xFFFF
    stream_file = os.path.join(work, "stream", "data.bin")

    def prepare_stream():
        _fresh(os.path.dirname(stream_file))

    for chunk in (16, 4096, 65536):
        label = {16: "16 B", 4096: "4 KiB", 65536: "64 KiB"}[chunk]
        ours = D + ["stream-ours", stream_file, str(chunk), str(total)]
        stdio = D + ["stream-stdio", stream_file, str(chunk), str(total)]
        workloads.append(Workload(
            f"stream-{chunk}", f"write then read {total >> 20} MiB in chunks of {label}",
            total >> 20, "MiB", 0.9 if chunk == 16 else 1.0, prepare_stream,
            Side("WriteBytes/ReadBytes", ours, "seconds", dry_argv=drier(ours)),
            Side("stdio, 64 KiB buffer", stdio, "seconds", dry_argv=drier(stdio)),
            note="each chunk is one virtual call into the handler and a copy into its own 64 KiB "
                 "buffer, which goes to the unbuffered C stream when it fills or the direction "
                 "turns; a chunk of 64 KiB goes straight from the caller's memory."))

    # Sweeping abandoned temporary directories.
    swept = _scaled(2000, scale, least=2)
    temp_root = os.path.join(work, "sweep", "root") + "/"
    sweep_root = temp_root + "zyl"

    held = []  # the live owners' markers, held open and locked by this process

    def prepare_sweep():
        for handle in held:
            os.close(handle)
        held.clear()
        _fresh(sweep_root)
        # Older than the grace that spares a directory whose owner is still starting.
        old = time.time() - 3600
        for d in range(swept):
            directory = os.path.join(sweep_root, str(10_000 + d))
            os.mkdir(directory)
            names = [f"zyl{f:X}.TMP" for f in range(10)]
            live, killed = d % 2 == 0, d % 10 == 1
            if live or killed:
                names[0] = "wip"  # a killed owner's stays behind, unlocked
            _make_files(directory, names)
            if live:
                # A live owner holds its marker open with a shared lock, as the module does.
                marker = os.open(os.path.join(directory, "wip"), os.O_RDONLY)
                fcntl.flock(marker, fcntl.LOCK_SH)
                held.append(marker)
            os.utime(directory, (old, old))

    def swept_half():
        left = os.listdir(sweep_root)
        assert len(left) == (swept + 1) // 2, f"{len(left)} directories are left"
        assert all(int(d) % 2 == 0 for d in left), "a live owner's directory is gone"

    ours = D + ["sweep", temp_root]
    workloads.append(Workload(
        "sweep", f"sweep {swept:,} directories of 10 files, half abandoned (a fifth of those "
                 "by a killed owner)", swept, "directory",
        0.8, prepare_sweep, Side("ClearTempDirectory", ours, dry_argv=drier(ours)),
        Side("find/flock/rm -rf pipeline", [os.path.join(PEERS, "sweep.sh"), sweep_root]),
        extras=[Side("Python scandir+flock+rmtree",
                     ["python3", os.path.join(PEERS, "sweep.py"), sweep_root],
                     count_calls=False),
                Side("find/rm -rf, marker check only",
                     [os.path.join(PEERS, "sweep_marker_only.sh"), sweep_root],
                     count_calls=False, verified=False)],
        verify=swept_half,
        note="a directory is live while its wip is locked, so the shell's sweep asks flock(1) "
             "for every wip; the marker-only row skips that and leaves the killed owners' "
             "directories behind. ClearTempDirectory lists the sweep root through its opened "
             "descriptor and claims each directory relative to it (openat, fstat, flock of its "
             "marker), then the tree walk deletes that very directory relative to it; the "
             "unlinks and rmdirs, the same for every peer, take most of the time."))

    # Temporary file names.
    calls, window = _scaled(10_000, scale, least=10), _scaled(1000, scale)
    temp_names_root = os.path.join(work, "temp", "root") + "/"
    ours = D + ["temp-names", temp_names_root, str(calls), str(window)]
    workloads.append(Workload(
        "temp-names", f"{calls:,} TempFileName calls in one directory: last {window:,} against "
                      f"the first {window:,}", calls, "call", 2.0,
        lambda: _fresh(temp_names_root), Side(f"last {window:,}", ours, "last",
                                              dry_argv=drier(ours)), None,
        check_calls=lambda c, u: (round((sum(c.values()) - c.get("unlinkat", 0)) / u, 2) <= 3,
                                  "<= 3 calls per call, the unlink of each name when the "
                                  "handler goes aside"),
        note="TempFileName re-validates the activated directory before every name: one stat "
             "of its path, compared with the directory that the handler holds open, then the "
             "exclusive create in that directory (numbers go on from the last name made) and "
             "its close. Its calls per unit include the handler's deleting its directory at "
             "shutdown, an unlink a name, which the goal leaves aside."))
    return workloads


def clean(work):
    shutil.rmtree(work, ignore_errors=True)
