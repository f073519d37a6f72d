#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   tools/test.sh              the normal build
#   tools/test.sh --sanitize   a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
# Both builds treat warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
BLOCKYARD_WERROR=ON tools/setup.sh "$@"
dir=build
[ "${1:-}" = "--sanitize" ] && dir=build-asan
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$dir" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
