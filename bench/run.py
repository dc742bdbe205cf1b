"""Runs the benchmarks: every workload of bench/workloads.py, our side and the peer's
interleaved on inputs built afresh before each run, then prints one table row each and
exits non-zero when a goal is missed by more than the repetitions' noise.

usage: run.py --driver PATH [WORKLOAD-PREFIX...]   (scripts/bench builds and calls it)
"""

import argparse
import os
import platform
import shutil
import sys

import harness
from harness import RunFailed, median, seconds_text
from workloads import all_workloads, clean


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{os.cpu_count()} CPUs (nproc {len(os.sched_getaffinity(0))}), {model}, " \
           f"Linux {platform.release()}"


class Row:
    def __init__(self, workload):
        self.workload = workload
        self.times = {}
        self.walls = {}  # label -> each run's whole-process time
        self.ratios = []
        self.error = None
        self.ours_calls = None
        self.peer_calls = None
        self.calls_ok = True
        self.calls_goal = ""
        self.rss = []
        self.fields = {}
        self.dry_rss = None
        self.memory_over = False
        self.side_rss = {}  # label -> peak RSS in KiB of each run

    @property
    def ratio(self):
        w = self.workload
        peer = self.times.get(w.peer.label if w.peer else "first")
        return median(self.times[w.ours.label]) / median(peer)

    @property
    def noise(self):
        return harness.noise(self.ratios)

    @property
    def verdict(self):
        if self.error:
            return "FAILED"
        if self.ratio > self.workload.goal + self.noise:
            return "SLOW"
        if not self.calls_ok:
            return "CALLS"
        if self.ratio > self.workload.goal:
            return "ok (within noise)"
        return "ok"


def timed(side, result):
    return result.wall if side.measure == "wall" else result.fields[side.measure]


def measure(workload, reps):
    row = Row(workload)
    w = workload
    sides = [w.ours] + ([w.peer] if w.peer else []) + w.extras
    for side in sides:
        row.times[side.label] = []
        row.walls[side.label] = []
    if not w.peer:
        row.times["first"] = []
    try:
        for rep in range(reps):
            # Each side goes first in turn, so a drift of the machine favours none.
            turn = rep % len(sides)
            results = {}
            for side in sides[turn:] + sides[:turn]:
                w.prepare()
                result = harness.run(side.argv, capture=side is w.ours or side.measure != "wall")
                if w.verify and side.verified:
                    w.verify()
                if side is w.ours and w.expect:
                    for key, value in w.expect.items():
                        assert result.fields.get(key) == value, f"{key} is not {value:g}"
                results[side.label] = result
                row.side_rss.setdefault(side.label, []).append(result.max_rss_kib)
                row.times[side.label].append(timed(side, result))
                row.walls[side.label].append(result.wall)
            ours = results[w.ours.label]
            row.rss.append(ours.fields.get("peak_rss_kib", 0))
            row.fields = ours.fields
            if w.peer:
                row.ratios.append(timed(w.ours, ours) / timed(w.peer, results[w.peer.label]))
            else:
                row.times["first"].append(ours.fields["first"])
                row.ratios.append(ours.fields["last"] / ours.fields["first"])
        row.ours_calls = traced(w, w.ours)
        if w.peer and w.peer.count_calls:
            row.peer_calls = traced(w, w.peer)
        if w.check_calls:
            row.calls_ok, row.calls_goal = w.check_calls(row.ours_calls, w.units)
        if w.memory:
            w.prepare()
            row.dry_rss = harness.run(w.ours.dry_argv, capture=True).fields["peak_rss_kib"]
    except (RunFailed, AssertionError) as error:
        row.error = str(error) or "wrong result"
    return row


def traced(workload, side):
    """The side's system calls of one run, less those of its dry run where it has one."""
    workload.prepare()
    counts = harness.count_syscalls(side.trace_argv or side.argv)
    if side.dry_argv:
        workload.prepare()
        counts = harness.subtract(counts, harness.count_syscalls(side.dry_argv))
    return counts


def calls_text(counts, units):
    if counts is None:
        return "-"
    return f"{sum(counts.values()) / units:.3g} ({harness.top_calls(counts, units)})"


def print_table(rows):
    print("| workload | ours | peer | ratio (goal) | noise | our calls per unit | "
          "peer calls per unit | result |")
    print("|---|---|---|---|---|---|---|---|")
    for row in rows:
        w = row.workload
        if row.error:
            print(f"| {w.title} | {w.ours.label} | {w.peer.label if w.peer else '-'} | - | - |"
                  f" - | - | FAILED: {row.error} |")
            continue
        peer = w.peer.label if w.peer else "first " + w.ours.label.split(" ", 1)[1]
        peer_time = median(row.times[w.peer.label if w.peer else "first"])
        print(f"| {w.title} | {w.ours.label} {seconds_text(median(row.times[w.ours.label]))} | "
              f"{peer} {seconds_text(peer_time)} | {row.ratio:.2f} (<= {w.goal:.2f}) | "
              f"{row.noise:.2f} | {calls_text(row.ours_calls, w.units)} per {w.unit}"
              f"{'; goal: ' + row.calls_goal if row.calls_goal else ''} | "
              f"{calls_text(row.peer_calls, w.units)} | {row.verdict} |")
        for extra in w.extras:
            # A tool timed as a whole process is set against our whole process, start-up
            # and all, which the tool pays too.
            whole = extra.measure == "wall" and w.ours.measure != "wall"
            extra_time = median(row.times[extra.label])
            ours_time = median((row.walls if whole else row.times)[w.ours.label])
            against = f", ours as a whole process {seconds_text(ours_time)}" \
                if whole else ""
            print(f"| (same input) | | {extra.label} {seconds_text(extra_time)}{against} | "
                  f"{ours_time / extra_time:.2f} (info) | | | | |")


def print_memory(rows):
    for row in rows:
        w = row.workload
        if not w.memory or row.error or row.dry_rss is None:
            continue
        mib = 1 << 20
        growth = (median(row.rss) - row.dry_rss) * 1024
        names = row.fields.get("name_bytes_wide", 0)
        utf8 = w.names_utf8
        overhead = growth - names
        # The constant: what the allocator keeps beyond the blocks it hands out.
        ok = overhead <= 2 * names + 4 * mib
        print(f"memory, {w.name}: peak RSS {median(row.rss) * 1024 / mib:.1f} MiB, "
              f"{row.dry_rss * 1024 / mib:.1f} MiB without the listing: growth "
              f"{growth / mib:.1f} MiB for {int(row.fields.get('names', 0)):,} names of "
              f"{names / mib:.1f} MiB as wchar_t ({utf8 / mib:.1f} MiB as UTF-8); overhead "
              f"{overhead / mib:.1f} MiB = {overhead / max(names, 1):.2f}x the names "
              f"(goal < 2x + 4 MiB): {'ok' if ok else 'OVER'}")
        row.memory_over = not ok


def print_peak_memory(rows):
    """The rows whose named side must use less memory at its peak than the peer."""
    for row in rows:
        w = row.workload
        if not w.rss_below_peer or row.error:
            continue
        ours = median(row.side_rss[w.rss_below_peer])
        peer = median(row.side_rss[w.peer.label])
        ok = ours < peer
        print(f"peak memory, {w.name}: {w.rss_below_peer} {ours / 1024:.1f} MiB, "
              f"{w.peer.label} {peer / 1024:.1f} MiB (ratio {ours / peer:.2f}, goal < 1; the "
              f"maximum resident set that wait4 reports, as /usr/bin/time -f %M does): "
              f"{'ok' if ok else 'OVER'}")
        row.memory_over = row.memory_over or not ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--driver", required=True)
    parser.add_argument("only", nargs="*", help="run the workloads whose names start so")
    args = parser.parse_args()

    scale = float(os.environ.get("ZYL_BENCH_SCALE", "1"))
    reps = max(5, int(os.environ.get("ZYL_BENCH_REPS", "5")))
    work = os.path.abspath(os.environ.get("ZYL_BENCH_DIR", "build/bench/work"))
    driver = os.path.abspath(args.driver)
    for tool in ("strace", "rm", "ls", "cp", "mkdir", "find", "comm", "xargs"):
        if not shutil.which(tool):
            sys.exit(f"run.py: {tool} is needed")

    workloads = [w for w in all_workloads(driver, work, scale)
                 if not args.only or any(w.name.startswith(p) for p in args.only)]
    if not workloads:
        sys.exit("run.py: no workload matches " + " ".join(args.only))

    print(f"machine: {machine()}")
    print(f"scale {scale:g}, {reps} repetitions per side, inputs under {work}")
    os.makedirs(work, exist_ok=True)
    start = [harness.run([driver, "--dry", "sweep", work + "/"]).wall for _ in range(reps)]
    print(f"driver start-up (load the module, ZYLInitialize, ZYLShutdown): "
          f"{seconds_text(median(start))}, inside every process-timed time of ours\n")

    rows = []
    try:
        for workload in workloads:
            print(f"running {workload.name} ...", file=sys.stderr, flush=True)
            rows.append(measure(workload, reps))
    finally:
        clean(work)

    print_table(rows)
    print()
    print_memory(rows)
    print_peak_memory(rows)
    print("\nratio: our median time over the peer's (for temp-names: the last window's over "
          "the first's; for streams a time ratio, so 0.90 is 1.11x the throughput); noise: "
          "spread of the per-repetition ratios. Calls per unit: ours less the driver's "
          "set-up (a dry run); peers' as traced, start-up included.")
    print("costs that the module's algorithm sets:")
    for workload in workloads:
        if workload.note:
            print(f"  {workload.name}: {workload.note}")

    failed = [r for r in rows if r.verdict in ("FAILED", "SLOW", "CALLS")
              or r.memory_over]
    if failed:
        print("\nmissed: " + ", ".join(r.workload.name for r in failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
