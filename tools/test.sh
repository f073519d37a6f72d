#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   tools/test.sh              the normal build
#   tools/test.sh --sanitize   a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
#   tools/test.sh --tsan       the engine's tests (objects, store, physics, audio, ...) and the
#                              core's with ThreadSanitizer: the store's background commit, the
#                              simulated ads SDK's thread and the audio callback meet the main loop
# Every build treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
BLOCKYARD_WERROR=ON tools/setup.sh "$@"
dir=build
[ "${1:-}" = "--sanitize" ] && dir=build-asan
if [ "${1:-}" = "--tsan" ]; then
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  for t in platform core; do
    build-tsan/tests/blockyard_${t}_tests --gtest_brief=1
  done
  exit 0
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# What other libraries keep (D-Bus, when the suite runs in a desktop session) is not our leak.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
