#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on random texts from its corpus: the
# saved-game loader on a small level and the parse of the saved texts alone (fuzz/corpus), and
# the script parser (fuzz/corpus-script).
#   tools/fuzz.sh [SECONDS]   (default 30, shared between the targets)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --packages
targets=(load_game_fuzz parse_save_fuzz parse_script_fuzz)
total=${1:-30}
each=$(( total / ${#targets[@]} ))
[ "$each" -ge 1 ] || each=1
# Warnings stop this build too; it needs neither the tests nor GoogleTest.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBLOCKYARD_FUZZ=ON -DBLOCKYARD_BENCH=OFF -DBUILD_TESTING=OFF -DBLOCKYARD_WERROR=ON >/dev/null
cmake --build build-fuzz --target "${targets[@]}" -j "$(nproc 2>/dev/null || echo 2)"
for target in "${targets[@]}"; do
  corpus=$(mktemp -d)
  seeds=fuzz/corpus
  [ "$target" = parse_script_fuzz ] && seeds=fuzz/corpus-script
  cp "$seeds"/* "$corpus"/
  echo "== $target: $each s"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "build-fuzz/fuzz/$target" -max_total_time="$each" -print_final_stats=1 "$corpus"
  rm -rf "$corpus"
done
