#!/usr/bin/env python3
"""Kills the game at random moments while it autosaves a large world, and checks that no kill
loses or tears a save.

    tools/kill_test.py [--seconds S] [--kills N] [--blocks B] [BINARY]

A headless game with a large saved world runs at one second of game time per frame, so it
autosaves many times a second of wall time and spends much of it inside saves. Each round starts
from the same store and stops the game with SIGSTOP at a random moment; every other round it is
stopped again and again until it stops inside a commit (its write-ahead log ends in frames no
commit closed yet). Then it is killed with SIGKILL, and:
  - the store opens without a message;
  - its content equals that of a reference run after exactly k saves, for some k;
  - a --load of it restores every record.
Stops after N kills (default 30) or S seconds (default 60), whichever comes last, and prints the
figure: kills, kills inside a save, losses. Exits non-zero on any loss.
"""
import argparse
import json
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(args, **kw):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    return subprocess.run(args, env=env, capture_output=True, text=True, **kw)


def world(blocks):
    """A flat world of about `blocks` blocks: grass over dirt over stone."""
    width = 201
    depth = max(1, blocks // width)
    records = []
    for i in range(-(width // 2), width // 2 + 1):
        for j in range(depth):
            code = "0" if j == 0 else "1" if j < 4 else "6"
            records.append("%s|%s|%s" % (code, round(i * 1.6, 1), round(-j * 1.6, 1)))
    return "/".join(records)


def base_store(binary, path, blocks):
    inventory = "/".join(["grass|10|0"] + ["|0|0"] * 28)
    keys = [
        {"key": "saveData", "type": "text", "value": world(blocks)},
        {"key": "saveInventory", "type": "text", "value": inventory},
        {"key": "savePlayer", "type": "text", "value": "0|2.4"},
        {"key": "time", "type": "float", "value": 12},
        # A figure that cannot starve: the game would end, and delete the save, within a second.
        {"key": "playerHealth", "type": "float", "value": 1e9},
        {"key": "globalAutoSave", "type": "int", "value": 1},
    ]
    backup = path + ".json"
    with open(backup, "w") as f:
        json.dump(keys, f)
    r = run([binary, "store", "--store", path, "import", backup])
    if r.returncode != 0:
        sys.exit("kill_test: cannot make the store: " + r.stderr)


def export(binary, store):
    """The store's content, or None with the tool's message when it does not open cleanly."""
    out = store + ".export.json"
    r = run([binary, "store", "--store", store, "export", out])
    if r.returncode != 0 or r.stderr:
        return None, r.stderr or "exit %d" % r.returncode
    with open(out) as f:
        return json.load(f), ""


def game(binary, store, seconds=None):
    args = [binary, "--headless", "--store", store, "--seed", "1", "--scene", "Level", "--load",
            "--frame-dt", "1"]
    if seconds is not None:
        args += ["--seconds", str(seconds)]
    return args


def inside_transaction(wal):
    """Whether the log's last frame of its current generation is closed by no commit."""
    try:
        with open(wal, "rb") as f:
            data = f.read()
    except OSError:
        return False
    if len(data) < 32:
        return False
    page = struct.unpack(">I", data[8:12])[0]
    salts = data[16:24]
    if page < 512 or page > 65536:
        return False
    last_commit = None
    at = 32
    while at + 24 + page <= len(data):
        header = data[at:at + 24]
        if header[8:16] != salts:
            break
        last_commit = struct.unpack(">I", header[4:8])[0]
        at += 24 + page
    return last_commit == 0


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("binary", nargs="?", default=os.path.join(HERE, "..", "build", "src", "blockyard"))
    p.add_argument("--seconds", type=float, default=60)
    p.add_argument("--kills", type=int, default=30)
    p.add_argument("--blocks", type=int, default=40000)
    a = p.parse_args()
    binary = os.path.abspath(a.binary)
    rng = random.Random(20261224)
    work = tempfile.mkdtemp(prefix="blockyard-kill-")
    try:
        base = os.path.join(work, "base.db")
        base_store(binary, base, a.blocks)
        records = None
        references = {}  # k saves -> the store's content

        def reference(k):
            if k not in references:
                ref = os.path.join(work, "ref.db")
                shutil.copy(base, ref)
                # k = 0 too: the start writes to the store before its first save.
                r = run(game(binary, ref, 80 * k + 0.5))
                if r.returncode != 0:
                    sys.exit("kill_test: the reference run failed: " + r.stdout + r.stderr)
                references[k], message = export(binary, ref)
                if references[k] is None:
                    sys.exit("kill_test: the reference store does not open: " + message)
            return references[k]

        def saves_in(content):
            """How many saves a store's content holds. Each comes 80 frames after the last; the
            clock ticks at most once a frame, 0.0075 hours, so a save moves it 0.6 hours."""
            values = {e["key"]: e["value"] for e in content}
            hours = (values.get("day", 1) - 1) * 24 + values.get("time", 12)
            return round((hours - 12) / 0.6)

        base_content, message = export(binary, base)
        if base_content is None:
            sys.exit("kill_test: the base store does not open: " + message)
        # How long a start takes until its first save, so that kills land among the saves.
        probe = os.path.join(work, "probe.db")
        shutil.copy(base, probe)
        started = time.monotonic()
        run(game(binary, probe, 80.5))
        first_save = time.monotonic() - started
        kills = inside = losses = 0
        deadline = time.monotonic() + a.seconds
        while kills < a.kills or time.monotonic() < deadline:
            store = os.path.join(work, "kill.db")
            for suffix in ("", "-wal", "-shm"):
                if os.path.exists(store + suffix):
                    os.remove(store + suffix)
            shutil.copy(base, store)
            proc = subprocess.Popen(game(binary, store, 1e6), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL,
                                    env=dict(os.environ, SDL_VIDEODRIVER="dummy",
                                             SDL_AUDIODRIVER="dummy"))
            time.sleep(first_save * 0.8 + rng.random() * 0.4)
            # Every other round aims at a commit: stopped and looked at until it is inside one
            # (or the tries run out), then killed there.
            tries = 300 if kills % 2 else 1
            for _ in range(tries):
                proc.send_signal(signal.SIGSTOP)
                in_save = inside_transaction(store + "-wal")
                if in_save or tries == 1:
                    break
                proc.send_signal(signal.SIGCONT)
                time.sleep(rng.random() * 0.004)
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            kills += 1
            inside += 1 if in_save else 0

            content, message = export(binary, store)
            lost = None
            if content is None:
                lost = "the store does not open cleanly: " + message
            elif reference(saves_in(content)) != content and content != base_content:
                lost = "the store matches no reference run (after %d saves)" % saves_in(content)
            else:
                copy = os.path.join(work, "load.db")
                shutil.copy(store, copy)
                dump = os.path.join(work, "load.json")
                r = run(game(binary, copy, 0.05) + ["--dump-state", dump])
                if r.returncode != 0:
                    lost = "--load failed: " + r.stderr
                else:
                    with open(dump) as f:
                        state = json.load(f)["game"]
                    saved = next(e["value"] for e in content if e["key"] == "saveData")
                    want = saved.count("/") + 1
                    if state["loadStoppedAt"] != -1 or len(state["world"]) != want:
                        lost = "--load restored %d of %d records (stopped at %s)" % (
                            len(state["world"]), want, state["loadStoppedAt"])
            if lost:
                losses += 1
                print("kill %d: %s" % (kills, lost))
        print("kill test: %d kills, %d inside a save, %d losses" % (kills, inside, losses))
        return 1 if losses else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
