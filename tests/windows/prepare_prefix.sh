#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# prepare_prefix.sh <prefix> <GlyphDump.exe>: makes the Wine prefix of the Windows test layer
# once (marked by <prefix>/prefix-ready): Wine's own window handling (no window manager runs in
# the tests), and "Times New Roman" shown with Liberation Serif, the font the Linux build uses
# for it. A prefix made before has whatever an interrupted run left in it ended. Then, every
# time, GlyphDump.exe draws the game font's glyphs into <prefix>/glyphs.pgm and glyphs.txt,
# which the scenarios read the Windows build's text with.
set -euo pipefail
prefix="$1"
glyph_dump="$2"
here="$(cd "$(dirname "$0")" && pwd)"
export WINEPREFIX="$prefix"
source "$here/../../tools/wine_env.sh"
# Wine's desktop program wants an X display: a private one, started as the other scripts start
# theirs (tools/xsession.sh, through xdrive: XDRIVE names it).
source "$here/../../tools/xsession.sh"
trap xs_stop EXIT
xs_start 1024x768x24
SECONDS=0
if [ -e "$prefix/prefix-ready" ]; then
  wineserver -k 2>/dev/null || true
  echo "Wine prefix kept: $prefix"
else
  rm -rf "$prefix"

  wineboot -i
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /t REG_SZ /d N /f
  wine reg add "HKCU\\Software\\Wine\\Fonts\\Replacements" /v "Times New Roman" /t REG_SZ \
    /d "Liberation Serif" /f
  wineserver -w
  echo "made by prepare_prefix.sh" > "$prefix/prefix-ready"
  echo "Wine prefix made in ${SECONDS} s: $prefix"
fi

rm -f "$prefix/glyphs.pgm" "$prefix/glyphs.txt"
code=0
(cd "$prefix" && wine "$glyph_dump" glyphs) || code=$?
wineserver -w
[ "$code" -eq 0 ] || { echo "GlyphDump.exe ended with $code"; exit 1; }
echo "Glyphs drawn: $prefix/glyphs.pgm, $prefix/glyphs.txt ($(grep -c '^glyph' "$prefix/glyphs.txt") glyphs)"
