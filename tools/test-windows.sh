#!/usr/bin/env bash
# test-windows.sh: builds SphereSnake.exe and plays it under Wine on a private Xvfb (and full
# screen on a private dummy Xorg whose mode can change), in a private Wine prefix kept in the
# build folder; prints "N passed, N failed" and fails when a check fails; then the save's rules
# on Windows (tools/test-windows-save.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$(build_dir windows)"
bash "$root/tools/deps.sh" --test
SECONDS=0
SNAKE_WINDOWS_BUILD="$build" bash "$root/tools/build-windows.sh"
echo "Windows build: ${SECONDS} s"

# The driver is a Linux program over the outside driver (X, XTest, screenshots) and the
# private X servers of the tests (Xvfb; a dummy Xorg for the full-screen switch), all in
# tests/support.
support="$root/tests/support"
g++ -std=c++17 -O1 -Wall -Wextra -I"$support" "$root/tests/windows/wine_play.cpp" \
  "$support/x_driver.cpp" "$support/x_windows.cpp" "$support/picture.cpp" "$support/png_writer.cpp" \
  "$support/xvfb.cpp" "$support/dummy_xorg.cpp" -DSNAKE_XORG_CONFIG_DIR="\"$support/xorg\"" \
  -lXtst -lXrandr -lX11 -lz -o "$build/wine-play"

# English boxes whatever the caller's locale: the driver answers them by their keys ('n' for No).
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
mkdir -p "$build/wine-run"
echo "Playing $build/SphereSnake.exe under Wine (prefix $WINEPREFIX)"
"$build/wine-play" "$build/SphereSnake.exe" "$build/wine-run" "$root/resources/icon_pixels.inc"

# The high-score save's rules on Windows, in the same prefix.
SNAKE_WINDOWS_BUILD="$build" bash "$root/tools/test-windows-save.sh"
