#!/usr/bin/env bash
# Checks that every C++ file is formatted as .clang-format says, and runs clang-tidy (.clang-tidy)
# over the whole tree; any difference or finding fails.
#   tools/lint.sh
# clang-tidy reads the compile database of a clang configuration in build-lint/ (configured, not
# built), with the fuzz targets in it; tools/tidy_cached.py skips the files whose preprocessed
# text it found clean before (BLOCKYARD_LINT_CACHE=/nonexistent/new-folder forces a full run).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --packages
jobs=$(nproc 2>/dev/null || echo 2)

mapfile -t files < <(find src tests bench fuzz packaging -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
echo "== clang-format: ${#files[@]} files"
format_ok=1
clang-format --dry-run -Werror "${files[@]}" || format_ok=0

cmake -S . -B build-lint -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DBLOCKYARD_FUZZ=ON >/dev/null
tidy_ok=1
tools/tidy_cached.py build-lint "$jobs" || tidy_ok=0

if [ "$format_ok" = 1 ] && [ "$tidy_ok" = 1 ]; then
  echo "lint: clean"
  exit 0
fi
[ "$format_ok" = 1 ] || echo "lint: clang-format differs (clang-format -i FILE fixes it)"
[ "$tidy_ok" = 1 ] || echo "lint: clang-tidy failed"
exit 1
