#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-windows-installer.sh: builds the Windows program and its installer (CPack's NSIS
# generator, with Debian's nsis) and tests the installer under Wine in a fresh prefix on a
# private Xvfb (tests/install/windows_installer.sh): silent install, the publisher's details
# among the installed programs and in the programs' version information, the Start-menu entry,
# a short game through it, silent uninstall; then the installer of a second build, configured
# with another publisher, names that one. Fails when a check fails.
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
# The second build: the same program, another publisher.
other="$build-publisher"
SNAKE_WINDOWS_BUILD="$other" bash "$root/tools/build-windows.sh" \
  -DSNAKE_PUBLISHER_NAME="Jörg Ünal & Söhne Spiele" -DSNAKE_PUBLISHER_CONTACT=games@joerg-uenal.example.net \
  -DSNAKE_PUBLISHER_HOMEPAGE="https://joerg-uenal.example.net/sphere-snake?from=nsis&lang=de"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for folder in "$build" "$other"; do
  (cd "$folder" && cpack -G NSIS >/dev/null)
  echo "Built $folder/SphereSnake-$version-win64.exe"
done
bash "$root/tests/install/windows_installer.sh" "$build/SphereSnake-$version-win64.exe" "$root/LICENSE" \
  "$build/installer-run" "$other/SphereSnake-$version-win64.exe"
