"""Running, timing and counting: the parts of the benchmark runner that know no workload."""

import os
import re
import statistics
import subprocess
import tempfile
import time
from dataclasses import dataclass, field


@dataclass
class Run:
    """One process run: its wall time, peak resident memory and the driver's result line."""

    wall: float
    max_rss_kib: int
    fields: dict = field(default_factory=dict)


class RunFailed(Exception):
    pass


def run(argv, capture=False):
    """Runs argv once and waits for it, its output to /dev/null unless capture is set: then
    its last line holding "key=value" pairs is parsed into fields. Raises RunFailed when the
    process exits non-zero."""
    out_path = os.devnull
    if capture:
        handle, out_path = tempfile.mkstemp(prefix="zylbench-out-")
        os.close(handle)
    out = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, out, 1)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.close(out)
    fields = {}
    if capture:
        with open(out_path) as text:
            lines = text.read().split("\n")
        os.unlink(out_path)
        last = [line for line in lines if "=" in line]
        if last:
            for pair in last[-1].split():
                key, _, value = pair.partition("=")
                fields[key] = float(value)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RunFailed(f"{' '.join(argv[:3])} ... exited with {code}")
    return Run(wall, usage.ru_maxrss, fields)


def median(values):
    return statistics.median(values) if values else float("nan")


def noise(ratios):
    """The spread of per-pair ratios, as a standard deviation estimated from the median
    absolute deviation: robust against one disturbed repetition."""
    if len(ratios) < 2:
        return float("inf")
    middle = median(ratios)
    return 1.4826 * median([abs(r - middle) for r in ratios])


_ROW = re.compile(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:(\d+)\s+)?(\w+)\s*$")


def count_syscalls(argv):
    """Runs argv under `strace -c -f` and returns {system call: calls}, all threads and
    children included. Raises RunFailed when the traced command fails."""
    handle, report = tempfile.mkstemp(prefix="zylbench-strace-")
    os.close(handle)
    try:
        result = subprocess.run(["strace", "-f", "-c", "-o", report, "--", *argv],
                                stdout=subprocess.DEVNULL)
        if result.returncode != 0:
            raise RunFailed(f"strace {' '.join(argv[:3])} ... exited with {result.returncode}")
        counts = {}
        with open(report) as text:
            for line in text:
                match = _ROW.match(line)
                if match and match.group(3) != "total":
                    counts[match.group(3)] = int(match.group(1))
        return counts
    finally:
        os.unlink(report)


def subtract(counts, baseline):
    names = set(counts) | set(baseline)
    return {name: counts.get(name, 0) - baseline.get(name, 0) for name in names}


def top_calls(counts, units, n=3):
    """The n most frequent calls per unit, as text: "unlink 1.00, getdents64 0.02"."""
    busiest = sorted(((c, name) for name, c in counts.items() if c > 0), reverse=True)[:n]
    return ", ".join(f"{name} {c / units:.3g}" for c, name in busiest)


def seconds_text(seconds):
    if seconds != seconds:
        return "-"
    for unit, scale in (("s", 1), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"
