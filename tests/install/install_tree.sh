#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install_tree.sh BUILD_DIR: installs the built game into a staging folder (DESTDIR, prefix
# /usr) and checks the tree: exactly the expected files, programs executable, icons of their
# folder's size and still pixel art, desktop and AppStream entries valid, manual pages
# compressed and clean, copyright file machine-readable, the publisher the build was configured
# with named in the copyright file, the changelog and the AppStream entry, and the launcher
# starting the game in the right per-user folder.
set -u
build=$1
here="$(cd "$(dirname "$0")" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
source "$here/publisher_checks.sh"

stage=$tmp/stage
if ! DESTDIR=$stage cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

# The tree: the expected files and nothing else.
(cd "$stage" && find . \( -type f -o -type l \) | sed 's#^\./##' | LC_ALL=C sort) >"$tmp/tree.txt"
LC_ALL=C sort "$here/expected_tree.txt" >"$tmp/expected.txt"
diff -u "$tmp/expected.txt" "$tmp/tree.txt" || fail "installed files differ from expected_tree.txt"

for p in usr/games/sphere-snake usr/games/sphere-snake-launcher; do
    [ -x "$stage/$p" ] || fail "$p is not executable"
done

# The icons are the 32 x 32 art scaled without smoothing: whole multiples repeat each of its
# pixels as a square block, and every size shows only the art's own colours (no blends).
icons=$stage/usr/share/icons/hicolor
art=$icons/32x32/apps/io.github.spheresnake.SphereSnake.png
colours() { convert "$1" -unique-colors -depth 8 txt:- | awk 'NR > 1 { print $3 }' | sort; }
colours "$art" >"$tmp/art-colours.txt"
[ "$(wc -l <"$tmp/art-colours.txt")" -ge 5 ] || fail "the 32 x 32 icon has fewer than 5 colours"
for size in 16 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/io.github.spheresnake.SphereSnake.png
    file -b "$png" | grep -q "PNG image data, $size x $size," || fail "icon $png is not a ${size}x${size} PNG"
    colours "$png" | comm -23 - "$tmp/art-colours.txt" >"$tmp/new-colours.txt"
    [ ! -s "$tmp/new-colours.txt" ] || fail "icon ${size}x${size} has colours the art has not: $(head -n 4 "$tmp/new-colours.txt" | tr '\n' ' ')..."
    if [ $((size % 32)) -eq 0 ]; then
        cmp -s <(convert "$art" -sample "${size}x${size}" rgba:-) <(convert "$png" rgba:-) \
            || fail "icon ${size}x${size} is not the art with each pixel repeated $((size / 32)) times"
    fi
done

desktop=$stage/usr/share/applications/io.github.spheresnake.SphereSnake.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "desktop entry categories"
grep -qx 'Exec=sphere-snake-launcher' "$desktop" || fail "the desktop entry does not start the launcher"
grep -qx 'Icon=io.github.spheresnake.SphereSnake' "$desktop" || fail "desktop entry icon name"
# The installed game's window is matched against this class under X (install_deb.sh).
grep -qx 'StartupWMClass=sphere-snake' "$desktop" || fail "desktop entry StartupWMClass"

metainfo=$stage/usr/share/metainfo/io.github.spheresnake.SphereSnake.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "AppStream entry without the MIT licence"
# The tree as a whole: the metainfo's launchable finds its desktop entry and icon.
appstreamcli validate-tree --no-net "$stage" || fail "appstreamcli validate-tree"

# The manual pages are compressed; the game's formats without warnings, the launcher's
# points to the game's.
man=$stage/usr/share/man/man6
for f in "$man/sphere-snake.6.gz" "$man/sphere-snake-launcher.6.gz"; do
    gzip -t "$f" 2>/dev/null || fail "$f is not gzip-compressed"
done
warnings=$(zcat "$man/sphere-snake.6.gz" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "manual page warnings: $warnings"
zcat "$man/sphere-snake.6.gz" | grep -q '^\.SH NAME' || fail "sphere-snake.6.gz is not the manual page"
[ "$(zcat "$man/sphere-snake-launcher.6.gz")" = '.so man6/sphere-snake.6' ] \
    || fail "sphere-snake-launcher.6.gz does not point to sphere-snake.6"

# The copyright file names the licence in the machine-readable format, with its text; the
# changelog's latest entry is this version.
doc=$stage/usr/share/doc/sphere-snake
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" \
    && grep -qx 'License: Expat' "$doc/copyright" && grep -q 'Permission is hereby granted' "$doc/copyright" \
    || fail "copyright file"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zcat "$doc/changelog.gz" | head -n 1 | grep -q "^sphere-snake ($version) " \
    || fail "changelog's first entry is not version $version: $(zcat "$doc/changelog.gz" | head -n 1)"

publisher_read "$build/CMakeCache.txt"
echo "publisher: $pub_who, home page '$pub_homepage', screenshots '$pub_screenshots'"
publisher_check_tree "$stage"

# The launcher, with a stand-in game beside it that records its working folder and exits 3.
bin=$tmp/bin
mkdir -p "$bin" "$tmp/home" "$tmp/elsewhere"
cp "$stage/usr/games/sphere-snake-launcher" "$bin/"
cat >"$bin/sphere-snake" <<STUB
#!/bin/sh
pwd >"$tmp/ran-in"
exit 3
STUB
chmod +x "$bin/sphere-snake"
ln -s "$bin/sphere-snake-launcher" "$tmp/elsewhere/snake-link"
: >"$tmp/a-file"

# case | how the launcher is started | XDG_DATA_HOME (unset: -) | expected working folder (none: -)
while IFS='|' read -r name how xdg want; do
    rm -f "$tmp/ran-in"
    env_args=(HOME="$tmp/home")
    [ "$xdg" = "-" ] || env_args+=(XDG_DATA_HOME="$xdg")
    (cd "$tmp" && env -u XDG_DATA_HOME "${env_args[@]}" "$how" >"$tmp/out" 2>&1)
    rc=$?
    if [ "$want" = "-" ]; then
        [ $rc -ne 0 ] && [ $rc -ne 3 ] || fail "$name: exit code $rc, expected a failure of the launcher"
        [ ! -e "$tmp/ran-in" ] || fail "$name: the game was started"
        [ -s "$tmp/out" ] || fail "$name: no message"
    else
        [ $rc -eq 3 ] || fail "$name: exit code $rc, expected the game's 3"
        [ "$(cat "$tmp/ran-in" 2>/dev/null)" = "$want" ] \
            || fail "$name: game ran in '$(cat "$tmp/ran-in" 2>/dev/null)', expected '$want'"
    fi
done <<CASES
XDG_DATA_HOME set|$bin/sphere-snake-launcher|$tmp/xdg data|$tmp/xdg data/sphere-snake
XDG_DATA_HOME unset|$bin/sphere-snake-launcher|-|$tmp/home/.local/share/sphere-snake
XDG_DATA_HOME empty|$bin/sphere-snake-launcher||$tmp/home/.local/share/sphere-snake
XDG_DATA_HOME relative|$bin/sphere-snake-launcher|data|$tmp/home/.local/share/sphere-snake
started through a symbolic link|$tmp/elsewhere/snake-link|$tmp/xdg2|$tmp/xdg2/sphere-snake
folder cannot be made|$bin/sphere-snake-launcher|$tmp/a-file|-
CASES

# Without the game beside it the launcher says so and fails.
rm "$bin/sphere-snake"
(cd "$tmp" && HOME="$tmp/home" "$bin/sphere-snake-launcher" >"$tmp/out" 2>&1)
rc=$?
[ $rc -ne 0 ] && grep -q 'not installed' "$tmp/out" || fail "launcher without the game: exit $rc, $(cat "$tmp/out")"

[ $failures -eq 0 ] || exit 1
echo "install tree OK"
