#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-windows-save.sh: the high-score save's rules on Windows. Cross-builds
# tests/windows/save_rules.cpp with the game's save (MinGW-w64) and runs it under Wine, in a
# private Wine prefix ($WINEPREFIX, else one kept in the build folder); fails when a row fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$(build_dir windows)"
mkdir -p "$build"
x86_64-w64-mingw32-g++-win32 -std=c++17 -O1 -Wall -Wextra -static -I"$root" \
  "$root/game/high_score.cpp" "$root/game/save_file_windows.cpp" \
  "$root/tests/windows/save_rules.cpp" -o "$build/save_rules.exe"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
source "$root/tools/wine_env.sh"
# The link row as the host's symbolic links, the hard-link row's two names and the pipe row's
# named pipe (see save_rules.cpp), one layout for each write.
links="$(mktemp -d /tmp/snake_save_links_XXXXXX)"
for which in plain save; do
  mkdir -p "$links/link/$which/synced" "$links/hardlink/$which" "$links/pipe/$which"
  mkfifo "$links/pipe/$which/Highscore.hsc"
  printf '123\r\n' >"$links/link/$which/synced/score"
  ln -s synced/score "$links/link/$which/Highscore.hsc"
  printf '123\r\n' >"$links/hardlink/$which/Highscore.hsc"
  ln "$links/hardlink/$which/Highscore.hsc" "$links/hardlink/$which/other"
done
status=0
wine "$build/save_rules.exe" "Z:${links//\//\\}" || status=$?
wineserver -w
for which in plain save; do
  if [ ! -L "$links/link/$which/Highscore.hsc" ]; then
    echo "FAIL symbolic link: after the $which write Highscore.hsc is no longer a link"; status=1
  fi
done
for which in plain save; do
  if [ ! -p "$links/pipe/$which/Highscore.hsc" ]; then
    echo "FAIL named pipe: after the $which write Highscore.hsc is no longer a pipe"; status=1
  fi
done
if [ "$(cat "$links/link/save/synced/score")" != "$(printf '345\r')" ]; then
  echo "FAIL symbolic link: the save did not write through the host's link"; status=1
fi
rm -rf "$links"
# The rows' folders lie in the prefix's temporary folder.
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/Temp/snake_save_rules_* \
       "$WINEPREFIX"/drive_c/users/*/Temp/snake_save_rules_*
exit "$status"
