#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts Box2D's source, Debian's source package of the version below, into deps/box2d/ (include/,
# src/, LICENSE), for a build of it with the game's settings
# (src/platform/physics/box2d/b2_user_settings.h): the browser build (tools/web.sh), and a native
# build given -DBLOCKYARD_BOX2D_SOURCE=deps/box2d. The download is kept in
# ${XDG_CACHE_HOME:-~/.cache}/blockyard/sources/box2d-VERSION/, so that a fresh clone (CI) copies
# it instead of fetching it again; only a fetch needs apt's source entries
# (tools/enable_source_packages.sh, which says so before it changes /etc/apt).
set -euo pipefail
cd "$(dirname "$0")/.."
dest=deps/box2d
# Pinned: the version Debian 12's libbox2d-dev is built from, so that the native build with
# Debian's library and a source build simulate the same code.
version=2.4.1-3
[ -f "$dest/VERSION" ] && [ "$(cat "$dest/VERSION")" = "$version" ] && exit 0

cache=${XDG_CACHE_HOME:-$HOME/.cache}/blockyard/sources/box2d-$version
if [ ! -f "$cache/complete" ]; then
  tools/enable_source_packages.sh
  echo "Fetching Box2D's source package ($version)"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # apt checks the files against the suite's signed index before unpacking them.
  (cd "$work" && { apt-get source -q "box2d=$version" >/dev/null 2>&1 ||
    apt-get source "box2d=$version"; })
  unpacked=$(dirname "$(grep -l '^Source: box2d$' "$work"/*/debian/control | head -1)")
  unpacked=${unpacked%/debian}
  [ -f "$unpacked/src/dynamics/b2_world.cpp" ] ||
    { echo "box2d_source.sh: the source package has no src/dynamics/b2_world.cpp" >&2; exit 1; }
  rm -rf "$cache" && mkdir -p "$cache"
  cp -a "$unpacked/include" "$unpacked/src" "$unpacked/LICENSE" "$cache/"
  touch "$cache/complete"
fi
rm -rf "$dest" && mkdir -p deps
cp -a "$cache" "$dest"
rm -f "$dest/complete"
echo "$version" > "$dest/VERSION"
