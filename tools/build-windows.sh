#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build-windows.sh: cross-builds the Windows program with MinGW-w64: build-windows/SphereSnake.exe
# and its launcher SphereSnakeLauncher.exe (or in $SNAKE_WINDOWS_BUILD), and beside them the small
# Windows programs of the Windows test layer (PostToGame.exe, GlyphDump.exe, ReadResources.exe).
# Installs the cross compiler first when it is missing. Arguments are further settings of the
# build (-DSNAKE_PUBLISHER_NAME=..., cmake/publisher.cmake).
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$(build_dir windows)"

bash "$root/tools/deps.sh" windows

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" --target sphere-snake sphere-snake-launcher post-to-game glyph-dump read-resources -j"$jobs"
echo "Built $build/SphereSnake.exe"
