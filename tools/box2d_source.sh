#!/usr/bin/env bash
# Puts Box2D's source, from Debian's source package of the machine's suite, into deps/box2d/
# (include/, src/, LICENSE). The build compiles it with the game's settings
# (src/platform/physics/box2d/b2_user_settings.h), which Debian's shared library cannot take. The
# download is kept in ${XDG_CACHE_HOME:-~/.cache}/blockyard/sources/box2d-VERSION/, so that a fresh
# clone (CI) copies it instead of fetching it again.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=deps/box2d

tools/enable_source_packages.sh
version=$(tools/source_version.sh box2d)
[ -f "$dest/VERSION" ] && [ "$(cat "$dest/VERSION")" = "$version" ] && exit 0

cache=${XDG_CACHE_HOME:-$HOME/.cache}/blockyard/sources/box2d-$version
if [ ! -f "$cache/complete" ]; then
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
