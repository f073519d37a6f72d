#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the install step and the Debian package of a built tree, the way a player gets the game:
#   tools/package_test.sh [BUILD_DIR]            (default build/, as tools/test.sh leaves it)
#   tools/package_test.sh --system [BUILD_DIR]   also installs the .deb on this machine with
#                                                apt-get, plays, removes it and checks that
#                                                nothing of it is left (needs root or sudo)
# 1. cmake --install into a scratch prefix, moved elsewhere, plays a short scripted game from
#    another working directory (screenshot and dump written, exit 0);
# 2. the desktop entry and the AppStream metainfo pass desktop-file-validate and appstreamcli
#    validate --pedantic without a word, the icons are 16 to 256 pixels square, the metainfo's
#    screenshot and the manual page are installed;
# 3. cpack -G DEB: lintian finds no error and no warning; unpacked into a scratch root (dpkg -x),
#    it plays the same game.
# Writes only under a fresh /tmp/package-test.* folder, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_packages.sh dpkg-dev file lintian desktop-file-utils appstream
system=0
if [ "${1:-}" = "--system" ]; then
  system=1
  shift
fi
build=$(realpath "${1:-build}")
[ -f "$build/CPackConfig.cmake" ] || { echo "package_test: $build is not a configured build" >&2; exit 1; }
tmp=$(mktemp -d /tmp/package-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
app_id=$(sed -n 's/^BLOCKYARD_APP_ID:STRING=//p' "$build/CMakeCache.txt")

cat >"$tmp/play.txt" <<'SCRIPT'
# Walk right, jump, open the inventory page.
key down right
wait 0.6
key up right
press JumpButton
wait 0.4
press MoreItemButton
wait 0.3
SCRIPT

# Plays the script with the program $1 from a working directory of its own; $2 names the run.
play() {
  local game=$1 name=$2
  mkdir -p "$tmp/cwd-$name"
  (cd "$tmp/cwd-$name" &&
    "$game" --headless --scene Level --seed 7 --store "$tmp/$name.db" --script "$tmp/play.txt" \
      --screenshot shot.png --dump-state dump.json)
  python3 - "$tmp/cwd-$name" "$name" <<'PY'
import json, sys
folder, name = sys.argv[1], sys.argv[2]
png = open(folder + "/shot.png", "rb").read()
assert png[:8] == b"\x89PNG\r\n\x1a\n", name + ": the screenshot is not a PNG"
dump = json.load(open(folder + "/dump.json"))
assert dump["scene"] == "Level", name + ": dump scene " + str(dump["scene"])
game = dump["game"]
assert game["player"]["x"] > 0.5, name + ": the figure did not walk right: " + str(game["player"])
assert game["panels"]["longInventory"], name + ": the inventory page did not open"
print("package_test: " + name + ": played " + str(dump["frame"]) + " frames")
PY
}

# 1. cmake --install, moved.
cmake --install "$build" --prefix "$tmp/stage" >/dev/null
mv "$tmp/stage" "$tmp/moved"
play "$tmp/moved/games/blockyard" install

# 2. Desktop files and icons.
# Each validator says nothing about a clean file (appstreamcli says that it was successful).
quiet() {
  local out
  out=$("$@" 2>&1) || { echo "$out" >&2; echo "package_test: $1 failed" >&2; exit 1; }
  out=$(grep -v '^✔ Validation was successful' <<<"$out" | grep -v '^$' || true)
  [ -z "$out" ] || { echo "$out" >&2; echo "package_test: $1 is not clean" >&2; exit 1; }
}
quiet desktop-file-validate "$tmp/moved/share/applications/$app_id.desktop"
quiet appstreamcli validate --pedantic --no-net "$tmp/moved/share/metainfo/$app_id.metainfo.xml"
for f in share/blockyard/screenshots/level.png share/man/man6/blockyard.6.gz \
  share/doc/blockyard/copyright share/doc/blockyard/changelog.gz; do
  [ -s "$tmp/moved/$f" ] || { echo "package_test: $f is not installed" >&2; exit 1; }
done
for size in 16 32 48 64 128 256; do
  python3 - "$tmp/moved/share/icons/hicolor/${size}x${size}/apps/$app_id.png" "$size" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(24)
w, h = struct.unpack(">II", data[16:24])
assert data[:8] == b"\x89PNG\r\n\x1a\n" and w == h == int(sys.argv[2]), f"{sys.argv[1]}: {w}x{h}"
PY
done
echo "package_test: desktop entry, metainfo and icons valid"

# 3. The Debian package, in a scratch root.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; exit 1; }
deb=$(echo "$tmp"/pkg/blockyard_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for need in fonts-dejavu-core libsdl2-2.0-0 libsdl2-ttf libpng16-16 libsqlite3; do
  case "$depends" in *"$need"*) ;; *) echo "package_test: Depends lacks $need: $depends" >&2; exit 1;; esac
done
lintian --fail-on error,warning "$deb" >"$tmp/lintian.txt" 2>&1 ||
  { cat "$tmp/lintian.txt" >&2; echo "package_test: lintian found faults" >&2; exit 1; }
if grep -qE '^[EW]: ' "$tmp/lintian.txt"; then
  cat "$tmp/lintian.txt" >&2
  exit 1
fi
echo "package_test: lintian: no error, no warning"
sed 's/^/  lintian: /' "$tmp/lintian.txt"
dpkg-deb -x "$deb" "$tmp/root"
play "$tmp/root/usr/games/blockyard" deb
echo "package_test: $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, Depends: $depends"

if [ "$system" = 1 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if dpkg-query -W blockyard >/dev/null 2>&1; then
    echo "package_test: blockyard is installed already; not touching it" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "$deb" >/dev/null
  dpkg -L blockyard >"$tmp/files.txt"
  play /usr/games/blockyard system
  DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -q blockyard >/dev/null
  left=0
  while read -r f; do
    # Folders other packages own too stay, as they should.
    if [ -e "$f" ] || [ -L "$f" ]; then
      [ -d "$f" ] && [ ! -L "$f" ] && dpkg -S "$f" >/dev/null 2>&1 && continue
      echo "package_test: left behind: $f" >&2
      left=1
    fi
  done <"$tmp/files.txt"
  [ "$left" = 0 ] || exit 1
  echo "package_test: installed with apt-get, played, removed; nothing left"
fi
echo "package_test: ok"
