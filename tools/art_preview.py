#!/usr/bin/env python3
"""Contact sheet of the game's pixel art (content/art/*.art) as a PNG.

Reads palettes.art first, then every other *.art in name order (the format is described in
content/art/README.md; this reader checks less than the game's parser), and draws every sprite
scaled up on a grid, in file order, each with its name underneath. The order is printed too.

  python3 tools/art_preview.py [--art content/art] [--out build/art_preview.png] [--scale 4]
                               [--bg checker|sky|night|dark|HEX] [--only NAME,NAME...]
                               [--tile] [--columns N]

--tile also draws each 16x16 sprite as a 3x3 patch, to check that blocks join without seams.
Standard library only.
"""

import argparse
import os
import struct
import sys
import zlib

# 3x5 glyphs for labels: one octal digit per row, top to bottom; 4 = left column.
FONT = {
    "A": "25755", "B": "65656", "C": "34443", "D": "65556", "E": "74647", "F": "74644",
    "G": "34553", "H": "55755", "I": "72227", "J": "11152", "K": "55655", "L": "44447",
    "M": "57755", "N": "65555", "O": "25552", "P": "65644", "Q": "25563", "R": "65655",
    "S": "34216", "T": "72222", "U": "55557", "V": "55552", "W": "55775", "X": "55255",
    "Y": "55222", "Z": "71247", "0": "75557", "1": "26227", "2": "61247", "3": "61216",
    "4": "55711", "5": "74616", "6": "34652", "7": "71222", "8": "25252", "9": "25316",
    "_": "00007", "-": "00700", " ": "00000",
}


def load_art(folder):
    """Returns a list of (file, name, width, height, pixels as (r, g, b, a) rows)."""
    files = sorted(f for f in os.listdir(folder) if f.endswith(".art") and f != "palettes.art")
    if os.path.exists(os.path.join(folder, "palettes.art")):
        files.insert(0, "palettes.art")
    palettes, sprites = {}, []
    for fname in files:
        with open(os.path.join(folder, fname), encoding="utf-8") as f:
            lines = [line.strip(" \t\r\n") for line in f]
        current, open_pal, i = None, None, 0
        while i < len(lines):
            line, i = lines[i], i + 1
            if not line or line.startswith("#"):
                continue
            words = line.split()
            if words[0] == "palette":
                open_pal = palettes.setdefault(words[1], {})
                current = words[1]
            elif words[0] == "sprite":
                open_pal = None
                w, h = (int(v) for v in words[2].split("x"))
                if len(words) == 5:
                    current = words[4]
                pal = palettes[current]
                rows = []
                for r in range(h):
                    row = lines[i + r]
                    if len(row) != w:
                        sys.exit(f"{fname}:{i + r + 1}: row has {len(row)} chars, needs {w}")
                    try:
                        rows.append([(0, 0, 0, 0) if c == "." else pal[c] for c in row])
                    except KeyError as e:
                        sys.exit(f"{fname}:{i + r + 1}: unknown palette char {e}")
                i += h
                sprites.append((fname, words[1], w, h, rows))
            elif open_pal is not None:
                v = words[1]
                rgba = [int(v[k:k + 2], 16) for k in range(0, len(v), 2)]
                open_pal[words[0]] = tuple(rgba + [255] * (4 - len(rgba)))
            else:
                sys.exit(f"{fname}:{i}: cannot read line: {line}")
    return sprites


def write_png(path, width, height, rows):
    """rows: list of bytearrays of RGB, width*3 bytes each."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.rows = [bytearray(bytes(colour) * w) for _ in range(h)]

    def blend(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h and rgba[3]:
            row, a = self.rows[y], rgba[3] / 255.0
            for k in range(3):
                row[x * 3 + k] = int(rgba[k] * a + row[x * 3 + k] * (1 - a) + 0.5)

    def rect(self, x, y, w, h, rgba):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.blend(xx, yy, rgba)

    def text(self, x, y, s, rgba, px=2):
        for ch in s.upper():
            glyph = FONT.get(ch, FONT[" "])
            for r in range(5):
                bits = int(glyph[r])
                for c in range(3):
                    if bits & (4 >> c):
                        self.rect(x + c * px, y + r * px, px, px, rgba)
            x += 4 * px


BACKGROUNDS = {"sky": (120, 180, 235), "night": (20, 24, 52), "dark": (40, 40, 46)}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--art", default=os.path.join(here, "..", "content", "art"))
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "build", "art_preview.png")))
    ap.add_argument("--scale", type=int, default=4)
    ap.add_argument("--bg", default="checker")
    ap.add_argument("--only", default="")
    ap.add_argument("--tile", action="store_true")
    ap.add_argument("--columns", type=int, default=0, help="sheet width in cells (0: auto)")
    args = ap.parse_args()

    sprites = load_art(args.art)
    if args.only:
        wanted = args.only.split(",")
        by_name = {s[1]: s for s in sprites}
        for n in wanted:
            if n not in by_name:
                print(f"no sprite named {n}", file=sys.stderr)
        sprites = [by_name[n] for n in wanted if n in by_name]
    s, pad, label_h = args.scale, 8, 14
    cells = []
    for fname, name, w, h, rows in sprites:
        tiles = 3 if args.tile and w == 16 and h == 16 else 1
        cw = max(w * s * tiles, len(name) * 8)
        cells.append((name, w, h, rows, tiles, cw, h * s * tiles))
    sheet_w = 1800 if not args.columns else args.columns * (max(c[5] for c in cells) + pad)
    # Shelf packing, left to right, top to bottom, in file order.
    x, y, shelf_h, placed = pad, pad, 0, []
    for c in cells:
        if x + c[5] + pad > sheet_w and x > pad:
            x, y, shelf_h = pad, y + shelf_h + label_h + pad, 0
        placed.append((c, x, y))
        x += c[5] + pad
        shelf_h = max(shelf_h, c[6])
    sheet_h = y + shelf_h + label_h + pad
    canvas = Canvas(sheet_w, sheet_h, (28, 28, 32))
    for (name, w, h, rows, tiles, cw, ch), cx, cy in placed:
        for py in range(ch):
            for px in range(w * s * tiles):
                if args.bg == "checker":
                    light = ((px // 8) + (py // 8)) % 2 == 0
                    bg = (200, 200, 200) if light else (150, 150, 150)
                elif args.bg in BACKGROUNDS:
                    bg = BACKGROUNDS[args.bg]
                else:
                    bg = tuple(int(args.bg[k:k + 2], 16) for k in (0, 2, 4))
                canvas.rows[cy + py][(cx + px) * 3:(cx + px) * 3 + 3] = bytes(bg)
                canvas.blend(cx + px, cy + py, rows[(py // s) % h][(px // s) % w])
        canvas.text(cx, cy + ch + 3, name, (230, 230, 230, 255))
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    write_png(args.out, sheet_w, sheet_h, canvas.rows)
    for i, (_, name, w, h, _) in enumerate(sprites):
        print(f"{i:3d} {name} {w}x{h}")
    print(f"wrote {args.out} ({sheet_w}x{sheet_h}, {len(sprites)} sprites)")


if __name__ == "__main__":
    main()
