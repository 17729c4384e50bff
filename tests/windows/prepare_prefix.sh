#!/usr/bin/env bash
# prepare_prefix.sh <prefix>: makes the Wine prefix of the Windows test layer once (marked by
# <prefix>/prefix-ready): Wine's own window handling (no window manager runs in the tests), and
# "Times New Roman" shown with Liberation Serif, the font the Linux build uses for it. A prefix
# made before has whatever an interrupted run left in it ended.
set -euo pipefail
prefix="$1"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
if [ -e "$prefix/prefix-ready" ]; then
  wineserver -k 2>/dev/null || true
  echo "Wine prefix kept: $prefix"
  exit 0
fi
rm -rf "$prefix"
SECONDS=0
# wineboot starts Wine's desktop program, which wants an X display: a private one.
xvfb-run -a bash -c '
  set -e
  wineboot -i
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /t REG_SZ /d N /f
  wine reg add "HKCU\\Software\\Wine\\Fonts\\Replacements" /v "Times New Roman" /t REG_SZ \
    /d "Liberation Serif" /f
  wineserver -w'
echo "made by prepare_prefix.sh" > "$prefix/prefix-ready"
echo "Wine prefix made in ${SECONDS} s: $prefix"
