#!/usr/bin/env python3
"""Plays the same scripted runs with two builds and says whether they end in the same bytes.

    python3 tools/same_runs.py OLD_BINARY NEW_BINARY [--keep DIR]

Each run is a headless game with a fixed seed: a new game with edits and an autosave, a load and a
save, an evening with sleep and lava, the menu on android with simulated ads, a damaged save, and
a recording replayed. Every dump, screenshot and store export it writes is compared byte for
byte; in store exports the save checksum's key and value may differ (a build may write another
form of checksum), and the comparison says so. Exit 0 when everything matches, 1 when not.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile



# A strip of ground at 19.9 o'clock: a stone step, a door, a bed facing right, two cells of lava.
def evening_save():
    world = []
    for i in range(-5, 22):
        x = round(i * 1.6 * 10) / 10
        world.append(("39|" if i in (15, 16) else "0|") + json.dumps(x) + "|0")
    world += ["6|4.8|1.6", "38|14.4|1.6", "59|20.8|1.6|1"]
    inventory = "/".join(["apple|2|58"] + ["|0|0"] * 28)
    return [{"key": "saveData", "type": "text", "value": "/".join(world)},
            {"key": "saveInventory", "type": "text", "value": inventory},
            {"key": "savePlayer", "type": "text", "value": "0|2.4"},
            {"key": "playerHealth", "type": "float", "value": 70},
            {"key": "playerSide", "type": "float", "value": 1},
            {"key": "time", "type": "float", "value": 19.9},
            {"key": "day", "type": "int", "value": 2},
            {"key": "globalScore", "type": "int", "value": 100}]


def damaged_save():
    keys = evening_save()
    keys[0]["value"] = keys[0]["value"].replace("6|4.8|1.6", "6|4.8|x1.6")
    return keys


EDITS = """wait 0.5
key down right
wait 0.6
key up right
click {x} -0.8
wait 0.5
click {x} -0.8
wait 0.3
key down up
key up up
wait 1
press MoreItemButton
wait 0.3
dump {dir}/edits-mid.json
press MoreItemButton
wait 80
screenshot {dir}/edits.png
"""

SAVE_AGAIN = """wait 1
key down left
wait 0.5
key up left
press SaveButton
wait 0.5
"""

EVENING_PLAY = """wait 1.2
key down right
wait 0.35
key up right
key down up
key up up
wait 1.2
click 4.8 1.6
wait 1
press EatButton
wait 0.2
key down right
wait 2
key up right
wait 0.5
press SleepButton
wait 4
key down up
key up up
wait 0.3
key down right
wait 0.25
key up right
wait 2
screenshot {dir}/evening.png
"""

MENU = """wait 1.5
press SettingsButton
wait 0.2
press SoundToggle
press AutoSaveToggle
wait 0.2
screenshot {dir}/menu-settings.png
press ExitSettingsButton
press SkinButton
wait 0.2
press RightArrow
press RightArrow
press LeftArrow
wait 0.2
press ExitSkinButton
wait 0.5
"""


def run(binary, args, cwd):
    r = subprocess.run([binary] + args, cwd=cwd, capture_output=True, text=True, timeout=600,
                       env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
    return r.returncode, r.stdout + r.stderr


def play(binary, d):
    """Every run, in folder d; returns the log of statuses and messages."""
    log = []
    os.chdir(d)  # every run works in d and names its files relative to it, alike in both

    def game(args, script_name=None, script=None):
        if script is not None:
            with open(script_name, "w") as f:
                f.write(script.format(dir=".", x=1.6))
            args = args + ["--script", script_name]
        status, out = run(binary, ["--headless"] + args, d)
        if status != 0:
            print(f"{os.path.basename(binary)} exited {status}: {out.strip()}")
        log.append(f"{status} {' '.join(os.path.basename(a) for a in args)}\n{out}")

    def store(name, *args):
        status, out = run(binary, ["store", "--store", name] + list(args), d)
        log.append(f"{status} store {name} {' '.join(os.path.basename(a) for a in args)}\n{out}")

    def imported(name, keys):
        path = name + ".json"
        with open(path, "w") as f:
            json.dump(keys, f)
        store(name + ".db", "import", path)

    s1 = "game.db"
    game(["--scene", "Level", "--seed", "5", "--store", s1, "--dump-state",
          "edits.json"], "edits.txt", EDITS)
    store("game.db", "export", "edits-store.json")
    game(["--scene", "Level", "--load", "--seed", "5", "--store", s1, "--dump-state",
          "saved.json", "--screenshot", "saved.png"],
         "save.txt", SAVE_AGAIN)
    store("game.db", "export", "saved-store.json")

    imported("evening", evening_save())
    game(["--scene", "Level", "--load", "--seed", "7", "--store", "evening.db",
          "--dump-state", "evening.json"], "evening.txt", EVENING_PLAY)
    store("evening.db", "export", "evening-store.json")

    game(["--scene", "Menu", "--platform", "android", "--ads", "simulated", "--seed", "3",
          "--store", "menu.db", "--dump-state", "menu.json",
          "--screenshot", "menu.png"], "menu.txt", MENU)
    store("menu.db", "export", "menu-store.json")

    imported("damaged", damaged_save())
    game(["--scene", "Level", "--load", "--seed", "7", "--store", "damaged.db",
          "--seconds", "2", "--dump-state", "damaged.json", "--screenshot",
          "damaged.png"])
    store("damaged.db", "export", "damaged-store.json")

    imported("rec", evening_save())
    shutil.copy("rec.db", "rec-copy.db")
    game(["--scene", "Level", "--load", "--seed", "9", "--store", "rec.db",
          "--record", "rec.txt", "--dump-state",
          "rec-live.json"], "rec-play.txt", EVENING_PLAY.replace(
              "screenshot {dir}/evening.png\n", ""))
    game(["--replay", "rec.txt", "--store", "rec-copy.db",
          "--dump-state", "rec-replayed.json", "--screenshot",
          "rec-replayed.png"])
    store("rec-copy.db", "export", "rec-store.json")
    return "\n".join(log).replace(d, "DIR")


CHECKSUM_KEYS = ("saveChecksum", "saveChecksumXxh3")


def without_checksum(path):
    with open(path) as f:
        keys = json.load(f)
    return [k for k in keys if k["key"] not in CHECKSUM_KEYS]


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("old")
    p.add_argument("new")
    p.add_argument("--keep", help="keep both runs' files in DIR/old and DIR/new")
    a = p.parse_args()
    a.old, a.new = os.path.abspath(a.old), os.path.abspath(a.new)
    top = os.path.abspath(a.keep) if a.keep else tempfile.mkdtemp(prefix="same-runs-")
    dirs = {}
    logs = {}
    for side, binary in (("old", a.old), ("new", a.new)):
        d = os.path.abspath(os.path.join(top, side))
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        logs[side] = play(os.path.abspath(binary), d)
        dirs[side] = d
    same = True
    if logs["old"] != logs["new"]:
        print("the programs' statuses and messages differ:\n--- old\n" + logs["old"] +
              "\n--- new\n" + logs["new"])
        same = False
    names = sorted(set(os.listdir(dirs["old"])) | set(os.listdir(dirs["new"])))
    checked = 0
    for name in names:
        if name.endswith(".db") or name.endswith("-wal") or name.endswith("-shm"):
            continue
        old, new = (os.path.join(dirs[s], name) for s in ("old", "new"))
        if not (os.path.exists(old) and os.path.exists(new)):
            print(f"{name}: only in {'old' if os.path.exists(old) else 'new'}")
            same = False
            continue
        checked += 1
        with open(old, "rb") as f1, open(new, "rb") as f2:
            if f1.read() == f2.read():
                continue
        if name.endswith("-store.json") and without_checksum(old) == without_checksum(new):
            print(f"{name}: the same but for the save checksum's key")
            continue
        print(f"{name}: differs")
        same = False
    print(f"{checked} files compared: {'the same' if same else 'NOT the same'}")
    if not a.keep:
        shutil.rmtree(top, ignore_errors=True)
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
