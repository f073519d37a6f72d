#!/usr/bin/env bash
# Prints the newest version of a source package that apt can fetch (tools/enable_source_packages.sh
# makes it able to); fails with a message when apt knows none.
#   tools/source_version.sh PACKAGE
set -euo pipefail
version=""
for candidate in $(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2}'); do
  if [ -z "$version" ] || dpkg --compare-versions "$candidate" gt "$version"; then
    version=$candidate
  fi
done
[ -n "$version" ] || { echo "$(basename "$0"): apt knows no source package $1" >&2; exit 1; }
echo "$version"
