#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages named that are not installed yet (apt-get, with sudo when not root).
#   tools/install_packages.sh PACKAGE...
# BLOCKYARD_SETUP_DRY_RUN=1: says which are missing and what apt-get would install for them
# (its simulation, which changes nothing), and installs nothing.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ -n "${BLOCKYARD_SETUP_DRY_RUN:-}" ]; then
  echo "Missing: ${missing[*]:-(none)}"
  [ ${#missing[@]} -eq 0 ] && exit 0
  apt-get install -s -q "${missing[@]}" | awk '/^Inst /{n++; print "Would install: " $2}
    END {print n + 0 " packages"}'
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
