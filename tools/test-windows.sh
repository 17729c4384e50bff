#!/usr/bin/env bash
# test-windows.sh: the Windows test layer alone: cross-builds SphereSnake.exe and its helper
# programs, then plays the end-to-end scenarios with it under Wine, each on a private Xvfb, in a
# private Wine prefix kept in the build folder (ctest -L windows). tools/test.sh runs this layer
# with all the others.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SNAKE_TEST_BUILD:-$root/build-test}"
bash "$root/tools/deps.sh" --test
SECONDS=0
cmake -S "$root" -B "$build" -DSNAKE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target windows_tests
echo "Build: ${SECONDS} s"
cd "$build"
ctest --output-on-failure -L windows --timeout 300
echo "Windows layer: ${SECONDS} s"
