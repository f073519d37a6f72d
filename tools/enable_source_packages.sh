#!/usr/bin/env bash
# Makes apt able to fetch source packages (apt-get source) of the machine's own suite: adds a
# deb-src entry (/etc/apt/sources.list.d/blockyard-src.sources) when there is none, with the
# mirror the machine already uses, and updates apt's lists. Does nothing when one is there.
set -euo pipefail
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
has_src() {
  grep -rqsE "^[[:space:]]*deb-src[[:space:]].*[[:space:]]$suite[[:space:]]" /etc/apt/sources.list \
    /etc/apt/sources.list.d/*.list && return 0
  # deb822 files: a stanza with Types: deb-src and the suite among its Suites.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" 'BEGIN{RS=""} /Types:[^\n]*deb-src/ && $0 ~ "Suites:[^\n]*[ \t]" suite "([ \t\n]|$)" {found=1} END{exit !found}' "$f" && return 0
  done
  return 1
}
has_src && exit 0
uri=$(grep -rhoE '^URIs:[[:space:]]*\S+' /etc/apt/sources.list.d/*.sources 2>/dev/null |
  head -1 | awk '{print $2}')
uri=${uri:-http://deb.debian.org/debian}
echo "Adding the source packages of $suite ($uri) to apt"
printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
  "$uri" "$suite" | $sudo tee /etc/apt/sources.list.d/blockyard-src.sources >/dev/null
$sudo apt-get update -q
