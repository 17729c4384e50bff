#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-windows.sh: the Windows test layer alone: cross-builds SphereSnake.exe and its helper
# programs, then plays the end-to-end scenarios with it under Wine, each on a private X server,
# in a private Wine prefix kept in the build folder, and runs the save's rules on Windows
# (ctest -L windows). tools/test.sh runs this layer with all the others.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$(build_dir test)"
bash "$root/tools/deps.sh" --test
SECONDS=0
cmake -S "$root" -B "$build" -DSNAKE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs" --target windows_tests
echo "Build: ${SECONDS} s"
cd "$build"
ctest --output-on-failure -L windows --timeout 300
echo "Windows layer: ${SECONDS} s"
