#!/usr/bin/env bash
# Installs the Debian packages the game needs (when missing) and builds it.
#   tools/setup.sh              builds into build/
#   tools/setup.sh --sanitize   builds into build-asan/, a Debug build with ASan and UBSan
#   tools/setup.sh --tsan       builds the engine's and the core's tests into build-tsan/, with
#                               ThreadSanitizer
#   tools/setup.sh --packages   only installs what is missing
# BLOCKYARD_WERROR=ON in the environment (tools/test.sh, tools/fuzz.sh and CI set it) makes
# every warning stop the build; without it the build directory keeps what it had (off at first).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libpng-dev
  libsqlite3-dev nlohmann-json3-dev libcli11-dev libfmt-dev libfast-float-dev libxxhash-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
  clang libclang-rt-14-dev clang-tidy clang-format python3
  dpkg-dev desktop-file-utils appstream)

tools/install_packages.sh "${packages[@]}"
tools/box2d_source.sh  # Box2D is built with the game, from Debian's source package
[ "${1:-}" = "--packages" ] && exit 0

jobs=$(nproc 2>/dev/null || echo 2)
werror=()
[ -n "${BLOCKYARD_WERROR:-}" ] && werror=(-DBLOCKYARD_WERROR="$BLOCKYARD_WERROR")
if [ "${1:-}" = "--sanitize" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBLOCKYARD_SANITIZE=ON \
    -DBLOCKYARD_BENCH=OFF "${werror[@]}" >/dev/null
  cmake --build build-asan -j "$jobs"
elif [ "${1:-}" = "--tsan" ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLOCKYARD_TSAN=ON \
    -DBLOCKYARD_BENCH=OFF "${werror[@]}" >/dev/null
  cmake --build build-tsan -j "$jobs" --target blockyard_platform_tests blockyard_core_tests
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" >/dev/null
  cmake --build build -j "$jobs"
fi
