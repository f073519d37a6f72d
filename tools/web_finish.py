#!/usr/bin/env python3
"""Makes the browser build ready to serve (tools/web.sh runs it after the build).

    tools/web_finish.py OUT_DIR WEB_SOURCE_DIR

Names the program, its script and its data after their contents (blockyard.HASH.wasm, ...: a
host may keep them for good), writes the page, the manifest and the service worker with those
names and the build's version, removes the files of earlier builds, and writes each file a
browser downloads again pre-compressed beside it: NAME.gz (gzip -9) and NAME.br (brotli, when
Debian's brotli is installed). Prints what the browser downloads, compressed.
"""
import glob
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

HASHED = re.compile(r"^blockyard\.[0-9a-f]{10}\.(js|wasm|data)$")
MARK = re.compile(r"^.*// web\.sh: (\w+)$", re.M)


def digest(data, n):
    return hashlib.sha256(data).hexdigest()[:n]


def fill(text, values):
    """Replaces each line that ends in "// web.sh: NAME" by values[NAME] (its indentation kept)."""
    def line(m):
        indent = re.match(r"\s*", m.group(0)).group(0)
        return indent + values[m.group(1)]
    out, n = MARK.subn(line, text)
    if n != len(values):
        raise SystemExit(f"web_finish: expected {len(values)} marked lines, found {n}")
    return out


def compress(path, brotli):
    with open(path, "rb") as f:
        data = f.read()
    with open(path + ".gz", "wb") as f:
        f.write(gzip.compress(data, 9, mtime=0))
    if brotli:
        subprocess.run([brotli, "-f", "-q", "11", "-o", path + ".br", path], check=True)
    elif os.path.exists(path + ".br"):
        os.remove(path + ".br")


def main():
    out, web = sys.argv[1], sys.argv[2]
    for name in os.listdir(out):  # an earlier build's
        if HASHED.match(name.removesuffix(".gz").removesuffix(".br")):
            os.remove(os.path.join(out, name))
    files, sizes, blobs = {}, {}, []
    for name in ("blockyard.js", "blockyard.wasm", "blockyard.data"):
        with open(os.path.join(out, name), "rb") as f:
            data = f.read()
        stem, ext = name.rsplit(".", 1)
        files[name] = f"{stem}.{digest(data, 10)}.{ext}"
        sizes[name] = len(data)
        blobs.append(data)
        shutil.copyfile(os.path.join(out, name), os.path.join(out, files[name]))
    sources = {}
    for name in ("index.html", "sw.js", "manifest.webmanifest"):
        with open(os.path.join(web, name), encoding="utf-8") as f:
            sources[name] = f.read()
        blobs.append(sources[name].encode())
    icons = sorted(os.path.basename(p) for p in glob.glob(os.path.join(out, "icon-*.png")))
    for icon in icons:
        with open(os.path.join(out, icon), "rb") as f:
            blobs.append(f.read())
    version = digest(b"".join(digest(b, 64).encode() for b in blobs), 12)
    build = {"version": version, "files": files, "sizes": sizes}
    page = fill(sources["index.html"],
                {"build": f"const build = {json.dumps(build)};"})
    worker = fill(sources["sw.js"], {
        "version": f"const VERSION = {json.dumps(version)};",
        "files": "const FILES = " + json.dumps(sorted(files.values()) +
                                               ["manifest.webmanifest"] + icons) + ";"})
    for name, text in (("index.html", page), ("sw.js", worker),
                       ("manifest.webmanifest", sources["manifest.webmanifest"])):
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)
    brotli = shutil.which("brotli")
    sent = ["index.html", "sw.js", "manifest.webmanifest"] + sorted(files.values())
    total = 0
    for name in sent:
        compress(os.path.join(out, name), brotli)
        best = os.path.join(out, name + (".br" if brotli else ".gz"))
        size = os.path.getsize(best)
        total += size
        print(f"web_finish: {name:28} {os.path.getsize(os.path.join(out, name)):9} bytes, "
              f"{size:8} {'brotli' if brotli else 'gzip'}")
    for icon in icons:
        total += os.path.getsize(os.path.join(out, icon))
    print(f"web_finish: version {version}; the browser downloads {total} bytes "
          f"({'brotli' if brotli else 'gzip'}, icons included)")


if __name__ == "__main__":
    main()
