#!/usr/bin/env bash
# Checks that every C++ file is formatted as .clang-format says, and runs clang-tidy (.clang-tidy)
# over the whole tree; any difference or finding fails.
#   tools/lint.sh
# clang-tidy reads the compile database of a clang configuration in build-lint/ (configured, not
# built), with the fuzz targets in it. The static analyzer searches paths deeply in src/, bench/
# and fuzz/; in tests/ it runs shallow, which costs a fraction: the tests run whole under ASan
# and UBSan anyway.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --packages
jobs=$(nproc 2>/dev/null || echo 2)

mapfile -t files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
echo "== clang-format: ${#files[@]} files"
format_ok=1
clang-format --dry-run -Werror "${files[@]}" || format_ok=0

cmake -S . -B build-lint -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DBLOCKYARD_FUZZ=ON >/dev/null
root=$(pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Runs clang-tidy on the files of the database that match $1; the rest are clang-tidy options.
tidy() {
  local pattern=$1
  shift
  run-clang-tidy -p build-lint -j "$jobs" -quiet "$@" "$root/($pattern)/" >>"$log" 2>&1 || return 1
}
echo "== clang-tidy: $(grep -c '"file"' build-lint/compile_commands.json) files, $jobs at a time"
tidy_ok=1
tidy 'src|bench|fuzz' || tidy_ok=0
tidy 'tests' -extra-arg=-Xclang -extra-arg=-analyzer-config -extra-arg=-Xclang \
  -extra-arg=mode=shallow || tidy_ok=0
# Each finding once (one in a header shows for every file that includes it), without colours,
# the command lines or the counts of warnings hidden in other people's headers.
findings=$(python3 - "$log" <<'PY'
import re, sys
text = re.sub(r"\x1b\[[0-9;]*m", "", open(sys.argv[1], errors="replace").read())
start = re.compile(r"^\S+:\d+:\d+: (warning|error): ")
blocks, seen = [], set()
for line in text.splitlines():
    if re.match(r"^clang-tidy(-\d+)? |^\d+ warnings? generated\.$", line):
        continue
    if start.match(line) or not blocks:
        blocks.append([line])
    else:
        blocks[-1].append(line)
count = 0
for b in blocks:
    key = b[0]
    if key in seen:
        continue
    seen.add(key)
    count += bool(start.match(key))
    sys.stderr.write("\n".join(b) + "\n")
print(count)
PY
)

if [ "$format_ok" = 1 ] && [ "$tidy_ok" = 1 ]; then
  echo "lint: clean"
  exit 0
fi
[ "$format_ok" = 1 ] || echo "lint: clang-format differs (clang-format -i FILE fixes it)"
[ "$tidy_ok" = 1 ] || echo "lint: clang-tidy failed with $findings findings"
exit 1
