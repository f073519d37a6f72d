#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages a job needs (when missing) and builds for it.
#   tools/setup.sh --play       what building and running the game needs; builds the game alone
#                               into build/ (without the tests when build/ is new): tools/run.sh
#   tools/setup.sh              also the test tools; builds everything into build/: tools/test.sh
#   tools/setup.sh --sanitize   builds into build-asan/, a Debug build with ASan and UBSan
#   tools/setup.sh --tsan       builds the engine's and the core's tests into build-tsan/, with
#                               ThreadSanitizer
#   tools/setup.sh --packages   only installs what is missing, the developer tools (clang,
#                               clang-tidy, clang-format) too: tools/lint.sh, tools/fuzz.sh
# BLOCKYARD_WERROR=ON in the environment (tools/test.sh, tools/fuzz.sh and CI set it) makes
# every warning stop the build; without it the build directory keeps what it had (off at first).
# BLOCKYARD_SETUP_DRY_RUN=1 lists what would be installed (apt-get's simulation) and stops there.
# Nothing here writes to /etc/apt: Box2D is Debian's libbox2d-dev.
set -euo pipefail
cd "$(dirname "$0")/.."

play=(g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libpng-dev libsqlite3-dev libbox2d-dev
  nlohmann-json3-dev libcli11-dev libfmt-dev libfast-float-dev libxxhash-dev fonts-dejavu-core)
# The tests, the benchmarks, and the package checks (tools/package_test.sh).
tests=(libgtest-dev libgmock-dev libbenchmark-dev python3
  dpkg-dev file lintian help2man desktop-file-utils appstream)
# Formatting, clang-tidy and the fuzz targets.
lint=(clang libclang-rt-14-dev clang-tidy clang-format)

mode=${1:-}
case "$mode" in
  --play) tools/install_packages.sh "${play[@]}" ;;
  --packages) tools/install_packages.sh "${play[@]}" "${tests[@]}" "${lint[@]}" ;;
  "" | --sanitize | --tsan) tools/install_packages.sh "${play[@]}" "${tests[@]}" ;;
  *) echo "usage: tools/setup.sh [--play | --sanitize | --tsan | --packages]" >&2; exit 2 ;;
esac
[ -n "${BLOCKYARD_SETUP_DRY_RUN:-}" ] && exit 0
[ "$mode" = "--packages" ] && exit 0

jobs=${BLOCKYARD_JOBS:-$(nproc 2>/dev/null || echo 2)}  # BLOCKYARD_JOBS: at most that many
werror=()
[ -n "${BLOCKYARD_WERROR:-}" ] && werror=(-DBLOCKYARD_WERROR="$BLOCKYARD_WERROR")
if [ "$mode" = "--play" ]; then
  # A build folder the tests configured keeps its settings (its tools are there).
  tests_off=()
  [ -f build/CMakeCache.txt ] || tests_off=(-DBUILD_TESTING=OFF -DBLOCKYARD_BENCH=OFF)
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests_off[@]}" "${werror[@]}" \
    >/dev/null
  cmake --build build -j "$jobs" --target blockyard
elif [ "$mode" = "--sanitize" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBLOCKYARD_SANITIZE=ON \
    -DBLOCKYARD_BENCH=OFF "${werror[@]}" >/dev/null
  cmake --build build-asan -j "$jobs"
elif [ "$mode" = "--tsan" ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLOCKYARD_TSAN=ON \
    -DBLOCKYARD_BENCH=OFF "${werror[@]}" >/dev/null
  cmake --build build-tsan -j "$jobs" --target blockyard_platform_tests blockyard_core_tests
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DBLOCKYARD_BENCH=ON "${werror[@]}" >/dev/null
  cmake --build build -j "$jobs"
fi
