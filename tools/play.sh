#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# play.sh: installs what is missing, builds the game and starts it in this folder.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/tools/deps.sh"
build="$(build_dir play)"
cmake -S "$root" -B "$build" -DSNAKE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target sphere-snake -j"$jobs"
exec "$build/sphere-snake"
