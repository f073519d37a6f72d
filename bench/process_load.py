#!/usr/bin/env python3
"""The whole process loading a saved world: start, load, the first frames, the save at the end
and exit, as `time blockyard --headless --scene Level --load ...` sees it.

    python3 bench/process_load.py [--blocks N ...] [--runs N] [--bare PROGRAM] [BINARY ...]

For each N (20,000 and 100,000 blocks by default) makes a store of N blocks with the kill test's
recipe, then runs each binary and the bare process (bench/bare_process_load: SDL and SQLite
reading the same rows) on a fresh copy of it RUNS times, interleaved (so a busy machine slows all
alike), and prints the median, the fastest and the slowest wall time, the median CPU time, the
median page faults, and each binary's median as a ratio of the bare one's.
Goals: 20,000 blocks <= 3x bare, 100,000 blocks <= 6x bare.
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


GOALS = {20000: 3, 100000: 6}  # blocks: the most a whole load may cost, in bare processes


def one_run(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall * 1000, cpu * 1000, after.ru_minflt - before.ru_minflt


def game(binary):
    return lambda store: [binary, "--headless", "--scene", "Level", "--load", "--store", store,
                          "--seconds", "0.02"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--blocks", type=int, nargs="+", default=[20000, 100000])
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--bare", default=os.path.join("build", "bench", "bare_process_load"))
    parser.add_argument("binaries", nargs="*", default=["build/src/blockyard"])
    args = parser.parse_args()
    for blocks in args.blocks:
        measure(args, blocks)


def measure(args, blocks):
    commands = {b: game(b) for b in args.binaries}
    commands["bare"] = lambda store: [args.bare, store]
    with tempfile.TemporaryDirectory(prefix="blockyard-load-") as scratch:
        base = os.path.join(scratch, "base.db")
        kill_test.base_store(args.binaries[0], base, blocks)
        results = {name: [] for name in commands}
        for _ in range(args.runs):
            for name, command in commands.items():
                store = os.path.join(scratch, "run.db")
                for suffix in ("", "-wal", "-shm"):
                    if os.path.exists(store + suffix):
                        os.remove(store + suffix)
                shutil.copy(base, store)
                results[name].append(one_run(command(store)))
        bare = statistics.median(r[0] for r in results["bare"])
        goal = GOALS.get(blocks)
        for name, runs in results.items():
            walls = [r[0] for r in runs]
            median = statistics.median(walls)
            ratio = "" if name == "bare" else f", {median / bare:.2f}x bare" + (
                f" (goal <= {goal}x)" if goal else "")
            print(f"{name}: loading {blocks} blocks, whole process: median {median:.1f} ms "
                  f"(fastest {min(walls):.1f}, slowest {max(walls):.1f}), CPU "
                  f"{statistics.median(r[1] for r in runs):.1f} ms, "
                  f"{statistics.median(r[2] for r in runs):.0f} page faults{ratio}")


if __name__ == "__main__":
    main()
