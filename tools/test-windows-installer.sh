#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-windows-installer.sh: builds the Windows program and its installer (CPack's NSIS
# generator, with Debian's nsis) and tests the installer under Wine in a fresh prefix on a
# private Xvfb (tests/install/windows_installer.sh): silent install, the Start-menu entry, a
# short game through it, silent uninstall. Fails when a check fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$(build_dir windows)"
bash "$root/tools/deps.sh" --test
SNAKE_WINDOWS_BUILD="$build" bash "$root/tools/build-windows.sh"
# The game is played through the outside driver's command, built with the tests.
tests="$(build_dir test)"
cmake -S "$root" -B "$tests" -DSNAKE_BUILD_TESTS=ON >/dev/null
cmake --build "$tests" -j"$jobs" --target xdrive >/dev/null
export XDRIVE="$tests/tests/support/player/xdrive"
(cd "$build" && cpack -G NSIS >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
installer="$build/SphereSnake-$version-win64.exe"
echo "Built $installer"
bash "$root/tests/install/windows_installer.sh" "$installer" "$root/LICENSE" "$build/installer-run"
