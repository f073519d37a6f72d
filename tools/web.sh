#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser version (WebAssembly) into build-web/, with Debian packages only.
#   tools/web.sh             installs what is missing, builds the libraries once, builds the game
#   tools/web.sh --serve     the same, then serves build-web/ on http://localhost:8080/
#   tools/web.sh --serve N   ... on port N
# BLOCKYARD_WERROR=ON in the environment (CI sets it) makes every warning in our code stop the
# build, as tools/setup.sh does.
# Debian's emscripten has no ports (they would be downloaded), so SDL2, FreeType, SDL2_ttf, zlib,
# libpng and SQLite are built from Debian's source packages; Box2D's (tools/box2d_source.sh, the
# pinned version) is built with the game, with the settings a native source build has. Fetching
# source packages needs a deb-src entry in apt's sources: when the machine has none,
# tools/enable_source_packages.sh adds one (saying so first); nothing else here writes to
# /etc/apt. The libraries are built
# once into build-web/deps/ and also kept in ${XDG_CACHE_HOME:-~/.cache}/blockyard/, keyed by their
# versions and the emcc version, so that a fresh clone (CI) reuses them; the game builds each time.
# The header-only libraries (JSON, CLI11, {fmt}, fast_float, xxHash) are the host's own Debian
# packages, copied into the same include folder: the native build uses the very same headers.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
serve=0
port=8080
if [ "${1:-}" = "--serve" ]; then
  serve=1
  [ -n "${2:-}" ] && port=$2
elif [ -n "${1:-}" ]; then
  echo "usage: tools/web.sh [--serve [PORT]]" >&2
  exit 2
fi

headers=(nlohmann-json3-dev libcli11-dev libfmt-dev libfast-float-dev libxxhash-dev)
tools/install_packages.sh emscripten node-acorn chromium tcl fonttools cmake ninja-build python3 \
  dpkg-dev fonts-dejavu-core brotli "${headers[@]}"
# Debian's emscripten runs its optimiser under node with acorn from Debian's node folder.
export NODE_PATH=/usr/share/nodejs

# The source packages come from the machine's own suite.
echo "web.sh: the libraries are built from Debian's source packages: apt needs a deb-src entry" \
  "for them (added to /etc/apt/sources.list.d/ when there is none)"
tools/enable_source_packages.sh
tools/box2d_source.sh

jobs=$(nproc 2>/dev/null || echo 2)
out=$root/build-web
deps=$out/deps
mkdir -p "$deps"

# The versions decide the cache key: the source packages apt would fetch, the header packages
# installed, the compiler, and this script's recipe for them.
sources=(libsdl2 freetype libsdl2-ttf zlib libpng1.6 sqlite3)
declare -A version
versions=""
for s in "${sources[@]}"; do
  v=$(tools/source_version.sh "$s")
  version[$s]=$v
  versions+="$s=$v "
done
for h in "${headers[@]}"; do
  versions+="$h=$(dpkg-query -W -f='${Version}' "$h") "
done
recipe=$(sed -n '/^# --- deps recipe ---$/,/^# --- end of deps recipe ---$/p' "$0")
key=$(printf '%s\n%s\n%s\n' "$versions" "$(emcc --version | head -1)" "$recipe" | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/blockyard/web-deps-$key
prefix=$deps/prefix

# --- deps recipe ---
build_deps() {
  # The source packages of these versions, fetched afresh (nothing of another version stays).
  local src=$deps/src
  rm -rf "$src" && mkdir -p "$src" && cd "$src"
  for s in "${sources[@]}"; do
    apt-get source -q "$s=${version[$s]}" >/dev/null 2>&1 || apt-get source "$s=${version[$s]}"
  done
  dir_of() { # the unpacked folder of a source package
    grep -l "^Source: $1\$" "$src"/*/debian/control | head -1 | sed 's|/debian/control$||'
  }
  local tc=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF)
  local b=$deps/build
  rm -rf "$b" && mkdir -p "$b"
  # Configures the source package $1 into $b/$2 with the options after them, builds, installs.
  cmake_dep() {
    local package=$1 dir=$b/$2
    shift 2
    emcmake cmake -S "$(dir_of "$package")" -B "$dir" "${tc[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs" >/dev/null && cmake --install "$dir" >/dev/null
  }

  step_sdl2() {
    cmake_dep libsdl2 sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON \
      -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  }
  step_freetype() {
    # With the zlib below, not its own copy, whose symbols would clash with it.
    cmake_dep freetype freetype -DFT_REQUIRE_ZLIB=ON \
      -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  }
  step_ttf() {
    cmake_dep libsdl2-ttf ttf -DSDL2TTF_VENDORED=OFF \
      -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  }
  step_zlib() {
    # zlib by hand, as SQLite: Debian's copy lacks the Windows files its CMake file names. The
    # parts libpng and FreeType use (no gz* file functions).
    local z
    z=$(dir_of zlib)
    mkdir -p "$b/zlib" "$prefix/lib" "$prefix/include"
    (cd "$b/zlib" && emcc -O2 -c "$z"/{adler32,compress,crc32,deflate,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c &&
      emar rcs "$prefix/lib/libz.a" ./*.o)
    cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"
  }
  step_png() {
    cmake_dep libpng1.6 png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
      -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF
  }
  step_sqlite() {
    # SQLite: the amalgamation (made with tclsh), one thread, no extensions, no shared memory.
    local sq
    sq=$(dir_of sqlite3)
    mkdir -p "$b/sqlite"
    (cd "$b/sqlite" && "$sq/configure" >/dev/null && make sqlite3.c >/dev/null)
    emcc -O2 -c "$b/sqlite/sqlite3.c" -o "$b/sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 \
      -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL
    mkdir -p "$prefix/lib" "$prefix/include"
    emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite/sqlite3.o"
    cp "$b/sqlite/sqlite3.h" "$b/sqlite/sqlite3ext.h" "$prefix/include/"
  }
  # SDL2 and SQLite at once; zlib (a few seconds), then libpng and FreeType, then SDL2_ttf.
  step_sdl2 &
  local sdl=$!
  step_sqlite &
  local sq=$!
  step_zlib
  step_png &
  local png=$!
  step_freetype
  wait $sdl
  step_ttf
  wait $png
  wait $sq

  # Header-only libraries: their own folders and files only, not the system include folder (which
  # would bring the host's C library headers).
  cp -r /usr/include/{nlohmann,CLI,fmt,fast_float} /usr/include/{xxhash,xxh3}.h "$prefix/include/"
  rm -rf "$b"
  cd "$root"
}
# --- end of deps recipe ---

# The libraries' CMake files name the folder they were installed into: a copy from the cache is
# pointed at its new place.
if [ "$(cat "$prefix/.key" 2>/dev/null)" != "$key" ]; then
  rm -rf "$prefix"
  if [ -f "$cache/.key" ] && [ "$(cat "$cache/.key")" = "$key" ]; then
    echo "web.sh: libraries from the cache $cache"
    rm -rf "$prefix.tmp" && cp -a "$cache" "$prefix.tmp"
    old=$(cat "$prefix.tmp/.prefix")
    grep -rlIF "$old" "$prefix.tmp" | xargs -r sed -i "s|$old|$prefix|g"
    echo "$prefix" >"$prefix.tmp/.prefix"
    mv "$prefix.tmp" "$prefix"
  else
    echo "web.sh: building the libraries once: $versions"
    start=$(date +%s)
    build_deps
    echo "$prefix" >"$prefix/.prefix"
    echo "$key" >"$prefix/.key"
    echo "web.sh: libraries built in $(($(date +%s) - start)) s"
    # Into the cache whole or not at all: copied beside it, then renamed.
    mkdir -p "$(dirname "$cache")"
    rm -rf "$cache.tmp.$$" && cp -a "$prefix" "$cache.tmp.$$"
    rm -rf "$cache" && mv "$cache.tmp.$$" "$cache"
  fi
fi

# The game itself, each time (ninja rebuilds what changed).
start=$(date +%s)
werror=()
[ -n "${BLOCKYARD_WERROR:-}" ] && werror=(-DBLOCKYARD_WERROR="$BLOCKYARD_WERROR")
emcmake cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DBLOCKYARD_BENCH=OFF -DBLOCKYARD_BOX2D_SOURCE="$root/deps/box2d" -DBLOCKYARD_WEB_DEPS="$prefix" \
  -DBLOCKYARD_WEB_OUT="$out" "${werror[@]}" \
  >/dev/null
cmake --build "$out/cmake" -j "$jobs" --target blockyard blockyard_web_icon
echo "web.sh: the game built in $(($(date +%s) - start)) s"
# The icons the manifest names: the desktop package's (the grass block), at the sizes phones ask
# for; then the versioned names, the service worker and the pre-compressed files.
for size in 192 512; do
  node "$out/cmake/blockyard_web_icon.js" content/art grass "$size" "$out/icon-$size.png"
done
python3 tools/web_finish.py "$out" src/platform/system/web

if [ "$serve" = 1 ]; then
  echo "web.sh: serving $out on http://localhost:$port/ (Ctrl-C stops)"
  exec python3 tools/web_serve.py --port "$port" --bind 127.0.0.1 "$out"
fi
