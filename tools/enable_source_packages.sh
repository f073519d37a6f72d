#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes apt able to fetch the source packages (apt-get source) of the machine's own Debian suite,
# for the browser build (tools/web.sh) and a source build of Box2D (tools/box2d_source.sh). Only
# these write to /etc/apt, and this script says so before it does.
# When a deb-src entry for the suite is there already (one-line or deb822, enabled), it does
# nothing. Otherwise it writes /etc/apt/sources.list.d/blockyard-src.sources, the deb-src twin of
# the machine's own Debian entry for the suite (its URIs, components and Signed-By; a third-party
# repository's entry is never taken), and updates apt's lists.
#   BLOCKYARD_APT_ROOT=DIR   works on DIR/etc/apt and DIR/etc/os-release instead (tests), and
#                            does not run apt-get update
set -euo pipefail
root=${BLOCKYARD_APT_ROOT:-}
apt=$root/etc/apt
os_release=$root/etc/os-release
[ -f "$os_release" ] || os_release=/etc/os-release
suite=$(. "$os_release" && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || { echo "enable_source_packages: $os_release names no VERSION_CODENAME" >&2; exit 1; }

# Every entry apt reads, one a line: "TYPE<TAB>URI<TAB>SUITE<TAB>COMPONENTS<TAB>SIGNED-BY", from
# the one-line files (sources.list, sources.list.d/*.list) and the deb822 ones (*.sources), in
# apt's order, disabled ones left out.
entries() {
  local f
  for f in "$apt/sources.list" "$apt"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '
      { sub(/#.*/, "") }
      $1 != "deb" && $1 != "deb-src" { next }
      {
        type = $1; signed = ""; i = 2
        if ($2 ~ /^\[/) {  # [ options ], possibly spread over several words
          opts = ""
          for (; i <= NF; i++) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } }
          if (match(opts, /signed-by=[^] ]+/)) signed = substr(opts, RSTART + 10, RLENGTH - 10)
        }
        uri = $i; s = $(i + 1); comps = ""
        for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
        printf "%s\t%s\t%s\t%s\t%s\n", type, uri, s, comps, signed
      }' "$f"
  done
  for f in "$apt"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush(   t, u, s, nt, nu, ns, a, b, c) {
        if (types != "" && tolower(enabled) != "no") {
          nt = split(types, t, " "); nu = split(uris, u, " "); ns = split(suites, s, " ")
          for (a = 1; a <= nt; a++) for (b = 1; b <= nu; b++) for (c = 1; c <= ns; c++)
            printf "%s\t%s\t%s\t%s\t%s\n", t[a], u[b], s[c], comps, signed
        }
        types = uris = suites = comps = signed = enabled = ""; key = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }  # a continuation line (an inline key)
      {
        key = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", value); gsub(/[ \t]+/, " ", value)
        if (key == "types") types = value
        else if (key == "uris") uris = value
        else if (key == "suites") suites = value
        else if (key == "components") comps = value
        else if (key == "enabled") enabled = value
        else if (key == "signed-by") signed = value
      }
      END { flush() }' "$f"
  done
}

# The suite's deb-src entries are there already: nothing to do.
if entries | awk -F'\t' -v suite="$suite" '$1 == "deb-src" && $3 == suite {found = 1}
    END {exit !found}'; then
  exit 0
fi

# The machine's own Debian entry for the suite: a deb entry of the suite with "main", signed by
# Debian's keyring or by apt's trusted keys (no Signed-By); others are third parties' repositories.
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
own=$(entries | awk -F'\t' -v suite="$suite" -v keyring="$keyring" '
  $1 == "deb" && $3 == suite && (" " $4 " ") ~ / main / && ($5 == "" || $5 == keyring) {
    print; exit
  }')
if [ -n "$own" ]; then
  IFS=$'\t' read -r _ uri _ components signed <<<"$own"
else
  uri=http://deb.debian.org/debian components=main signed=""
fi
signed=${signed:-$keyring}
target=$apt/sources.list.d/blockyard-src.sources
echo "Adding the source packages of Debian $suite ($uri) to apt: writing $target"
sudo=""
[ -z "$root" ] && [ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo mkdir -p "$apt/sources.list.d"
printf '# Added by Blockyard (tools/enable_source_packages.sh) for apt-get source.\nTypes: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\nSigned-By: %s\n' \
  "$uri" "$suite" "$components" "$signed" | $sudo tee "$target" >/dev/null
[ -n "$root" ] || $sudo apt-get update -q
