#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and starts the game in a window: installs only what building and running it
# needs (tools/setup.sh --play), builds the game without its tests. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --play
[ -n "${BLOCKYARD_SETUP_DRY_RUN:-}" ] && exit 0
exec build/src/blockyard "$@"
