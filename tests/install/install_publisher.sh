#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install_publisher.sh SOURCE_DIR: a build configured with other publisher's details than the
# default (a name with letters beyond ASCII and an ampersand, an address, a home page, a
# screenshots folder given with a closing slash) builds its Debian package, which names that
# publisher and no other: the Maintainer and Homepage fields, the copyright file, the changelog
# and the AppStream entry (valid, with the home page and both screenshots), nothing naming the
# default's example.org; lintian finds neither an error nor a warning in it. Details that would
# corrupt a package (no address, a name with "<", a home page that is no web address) stop the
# configure step.
set -u
source_dir=$(cd "$1" && pwd)
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../tools/common.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
source "$here/publisher_checks.sh"

build=$tmp/build
settings=(-DSNAKE_PUBLISHER_NAME="Jörg Ünal & Söhne Spiele"
          -DSNAKE_PUBLISHER_CONTACT=games@joerg-uenal.example.net
          -DSNAKE_PUBLISHER_HOMEPAGE="https://joerg-uenal.example.net/sphere-snake?from=deb&lang=de"
          -DSNAKE_PUBLISHER_SCREENSHOTS=https://joerg-uenal.example.net/sphere-snake/shots/)
if ! cmake -S "$source_dir" -B "$build" -DSNAKE_BUILD_TESTS=OFF "${settings[@]}" >"$tmp/configure.log" 2>&1 \
    || ! cmake --build "$build" --target sphere-snake -j"$jobs" >"$tmp/build.log" 2>&1 \
    || ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/configure.log" "$tmp/build.log" "$tmp/cpack.log" 2>/dev/null | tail -n 40
    echo "FAIL: configuring, building or packing with another publisher"
    exit 1
fi
deb=$(ls "$tmp"/pkg/sphere-snake_*.deb | head -n 1)

publisher_read "$build/CMakeCache.txt"
[ "$pub_name" = "Jörg Ünal & Söhne Spiele" ] || fail "the build took the name as '$pub_name'"
[ "$pub_screenshots" = "https://joerg-uenal.example.net/sphere-snake/shots" ] || fail "screenshots '$pub_screenshots'"
echo "publisher: $pub_who, home page '$pub_homepage', screenshots '$pub_screenshots'"
publisher_check_deb "$deb"
dpkg-deb -x "$deb" "$tmp/root"
publisher_check_tree "$tmp/root"
default=$(grep -rl 'example\.org' "$tmp/root"; dpkg-deb -f "$deb" | grep 'example\.org')
[ -z "$default" ] || fail "the default publisher is still named: $default"
lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian found errors or warnings"

# setting | value that must stop the configure step
while IFS='|' read -r setting value; do
    if cmake -S "$source_dir" -B "$tmp/refused" -DSNAKE_BUILD_TESTS=OFF "-D$setting=$value" \
        >"$tmp/refused.log" 2>&1; then
        fail "configured with $setting='$value'"
    elif ! grep -q "$setting" "$tmp/refused.log"; then
        fail "$setting='$value' refused without naming the setting: $(tail -n 5 "$tmp/refused.log")"
    fi
    rm -rf "$tmp/refused"
done <<'CASES'
SNAKE_PUBLISHER_CONTACT|Jane Doe
SNAKE_PUBLISHER_CONTACT|jane@localhost
SNAKE_PUBLISHER_NAME|Jane <jane@example.net>
SNAKE_PUBLISHER_NAME|
SNAKE_PUBLISHER_HOMEPAGE|example.net/sphere-snake
SNAKE_PUBLISHER_SCREENSHOTS|https://example.net/a picture folder
CASES

[ $failures -eq 0 ] || exit 1
echo "another publisher's package OK"
