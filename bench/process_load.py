#!/usr/bin/env python3
"""The whole process loading a saved world: start, load, the first frames, the save at the end
and exit, as `time blockyard --headless --scene Level --load ...` sees it.

    python3 bench/process_load.py [--blocks N] [--runs N] [BINARY ...]

Makes a store of N blocks (20,000 by default) with the kill test's recipe, then runs each binary
on a fresh copy of it RUNS times, interleaved (so a busy machine slows all alike), and prints the
median, the fastest and the slowest wall time, the median CPU time and the median page faults.
Goal for 20,000 blocks: <= 50 ms.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import kill_test  # noqa: E402


def one_run(binary, store):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run([binary, "--headless", "--scene", "Level", "--load", "--store", store,
                    "--seconds", "0.02"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall * 1000, cpu * 1000, after.ru_minflt - before.ru_minflt


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--blocks", type=int, default=20000)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("binaries", nargs="*", default=["build/src/blockyard"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="blockyard-load-") as scratch:
        base = os.path.join(scratch, "base.db")
        kill_test.base_store(args.binaries[0], base, args.blocks)
        results = {b: [] for b in args.binaries}
        for _ in range(args.runs):
            for binary in args.binaries:
                store = os.path.join(scratch, "run.db")
                for suffix in ("", "-wal", "-shm"):
                    if os.path.exists(store + suffix):
                        os.remove(store + suffix)
                shutil.copy(base, store)
                results[binary].append(one_run(binary, store))
        for binary, runs in results.items():
            walls = [r[0] for r in runs]
            print(f"{binary}: loading {args.blocks} blocks, whole process: median "
                  f"{statistics.median(walls):.1f} ms (fastest {min(walls):.1f}, slowest "
                  f"{max(walls):.1f}), CPU {statistics.median(r[1] for r in runs):.1f} ms, "
                  f"{statistics.median(r[2] for r in runs):.0f} page faults (goal <= 50 ms)")


if __name__ == "__main__":
    main()
