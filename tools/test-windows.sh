#!/usr/bin/env bash
# test-windows.sh: builds SphereSnake.exe and plays it under Wine on a private Xvfb, in a private
# Wine prefix kept in the build folder; prints "N passed, N failed" and fails when a check fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$(build_dir windows)"
bash "$root/tools/deps.sh" --test
SECONDS=0
SNAKE_WINDOWS_BUILD="$build" bash "$root/tools/build-windows.sh"
echo "Windows build: ${SECONDS} s"

# The driver is a Linux program over the outside driver (X, XTest, screenshots) and the
# private Xvfb of the tests, both in tests/support.
support="$root/tests/support"
g++ -std=c++17 -O1 -Wall -Wextra -I"$support" "$root/tests/windows/wine_play.cpp" \
  "$support/x_driver.cpp" "$support/x_windows.cpp" "$support/picture.cpp" "$support/png_writer.cpp" \
  "$support/xvfb.cpp" \
  -lXtst -lX11 -lz -o "$build/wine-play"

# English boxes whatever the caller's locale: the driver answers them by their keys ('n' for No).
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
mkdir -p "$build/wine-run"
echo "Playing $build/SphereSnake.exe under Wine (prefix $WINEPREFIX)"
"$build/wine-play" "$build/SphereSnake.exe" "$build/wine-run" "$root/resources/icon_pixels.inc"
