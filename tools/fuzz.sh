#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs the saved-game loader on random texts.
#   tools/fuzz.sh [SECONDS]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh >/dev/null
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBLOCKYARD_FUZZ=ON -DBLOCKYARD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target load_game_fuzz -j "$(nproc 2>/dev/null || echo 2)"
corpus=$(mktemp -d)
cp fuzz/corpus/* "$corpus"/
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  build-fuzz/fuzz/load_game_fuzz -max_total_time="${1:-30}" -print_final_stats=1 "$corpus"
rm -rf "$corpus"
