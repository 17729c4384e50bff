#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# exit-stress.sh: ends the real game CLOSES times by a close request (on the skill menu, while
# running, paused and after a death) and KEY_EXITS times by F1 on the pause screen and '2' on
# the death screen, each under a private Xvfb, and fails when a process outlives its close
# request or its window by more than 1 s; the stacks of a slow one (gdb) go to the folder
# printed. Defaults: 300 close requests, 100 key exits.
#   tools/exit-stress.sh [CLOSES] [KEY_EXITS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$(build_dir test)"
closes="${1:-300}"
exits="${2:-100}"
bash "$root/tools/deps.sh" --test
cmake -S "$root" -B "$build" -DSNAKE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs" --target sphere-snake exit_stress
stacks="$(mktemp -d /tmp/snake_exit_stacks_XXXXXX)"
echo "Stacks of slow exits, if any: $stacks"
exec "$build/tests/e2e/exit_stress" "$build/sphere-snake" "$closes" "$exits" --stacks "$stacks"
