#!/usr/bin/env python3
"""Runs clang-tidy over every file of a compile database, skipping the files it found clean before.

    tools/tidy_cached.py BUILD_DIR JOBS

A file is skipped when exactly the same text was found clean: the key is a hash of clang-tidy's
version, .clang-tidy, the options used and the file preprocessed with its comments kept (so every
header it includes and every NOLINT count), with the checkout's own path taken out, so clones at
other paths share the results. Only clean results are remembered; a file with findings runs
again next time. The cache lives in $BLOCKYARD_LINT_CACHE, else ~/.cache/blockyard/lint.

Files under tests/ run the static analyzer in shallow mode, which costs a fraction: the tests
run whole under ASan and UBSan anyway. Findings go to stderr, each once (one in a header shows
for every file that includes it); the exit status is 1 when there is any.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

SHALLOW = ["-extra-arg=-Xclang", "-extra-arg=-analyzer-config", "-extra-arg=-Xclang",
           "-extra-arg=mode=shallow"]


def tidy_options(path, root):
    return SHALLOW if os.path.relpath(path, root).startswith("tests" + os.sep) else []


def preprocess_command(entry):
    """The compile command of entry, made to print its preprocessed text with comments."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = a == "-o"
            continue
        out.append(a)
    if entry["file"] not in out:
        out.append(entry["file"])
    return out + ["-E", "-C", "-o", "-"]


def cache_key(entry, root, base):
    text = subprocess.run(preprocess_command(entry), cwd=entry["directory"], check=True,
                          capture_output=True).stdout
    h = hashlib.sha256(base)
    h.update(os.path.relpath(entry["file"], root).encode())
    h.update(" ".join(tidy_options(entry["file"], root)).encode())
    h.update(text.replace(root.encode(), b"@ROOT@"))
    return h.hexdigest()


def check(entry, build, root, base, cache):
    try:
        key = cache_key(entry, root, base)
    except subprocess.CalledProcessError as e:
        return entry["file"], False, e.stderr.decode(errors="replace")
    mark = os.path.join(cache, key)
    if os.path.exists(mark):
        return entry["file"], True, None
    run = subprocess.run(["clang-tidy", "-p", build, "-quiet", *tidy_options(entry["file"], root),
                          entry["file"]], capture_output=True, text=True, errors="replace")
    clean = run.returncode == 0 and not re.search(r": (warning|error): ", run.stdout)
    if clean:
        open(mark, "w").close()
    return entry["file"], clean, run.stdout + run.stderr


def findings_once(logs):
    """Each finding once, without colours or the counts of warnings hidden in others' headers."""
    text = re.sub(r"\x1b\[[0-9;]*m", "", "\n".join(logs))
    start = re.compile(r"^\S+:\d+:\d+: (warning|error): ")
    blocks, seen, count = [], set(), 0
    for line in text.splitlines():
        if re.match(r"^clang-tidy(-\d+)? |^\d+ warnings?( and \d+ errors?)? generated\.$|"
                    r"^Suppressed \d+ warnings|^Use -header-filter|^Error while processing", line):
            continue
        if start.match(line) or not blocks:
            blocks.append([line])
        else:
            blocks[-1].append(line)
    for b in blocks:
        if b[0] in seen or not "".join(b).strip():
            continue
        seen.add(b[0])
        count += bool(start.match(b[0]))
        sys.stderr.write("\n".join(b) + "\n")
    return count


def main():
    build, jobs = sys.argv[1], int(sys.argv[2])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    cache = os.environ.get("BLOCKYARD_LINT_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "blockyard", "lint")
    os.makedirs(cache, exist_ok=True)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout
    base = version + open(os.path.join(root, ".clang-tidy"), "rb").read()
    # Our files only: Box2D's source (deps/) is compiled in the same build but is not ours to lint.
    entries = [e for e in json.load(open(os.path.join(build, "compile_commands.json")))
               if not os.path.relpath(e["file"], root).startswith("deps" + os.sep)]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(lambda e: check(e, build, root, base, cache), entries))
    ran = sum(log is not None for _, _, log in results)
    failed = [(f, log) for f, clean, log in results if not clean]
    print(f"== clang-tidy: {len(entries)} files, {len(entries) - ran} unchanged since found clean,"
          f" {ran} checked, {jobs} at a time")
    if not failed:
        return 0
    count = findings_once([log for _, log in failed])
    print(f"clang-tidy: {count} findings in {len(failed)} files")
    return 1


if __name__ == "__main__":
    sys.exit(main())
