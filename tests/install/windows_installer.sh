#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# windows_installer.sh INSTALLER LICENSE WORK [OTHER_INSTALLER]: the Windows installer under
# Wine, as a player uses it, in a fresh Wine prefix under WORK and on a private Xvfb:
#   - a silent install (/S) puts the program, its launcher, the uninstaller and License.txt
#     (the LICENSE file, CR LF) into C:\Program Files\Sphere Snake and lists "Sphere Snake"
#     among the installed programs, with the publisher the installer's build was configured
#     with (the CMakeCache.txt beside it) as its Publisher, Contact and About link, which the
#     installed programs' version information names too (ReadResources.exe, beside it);
#   - the Start-menu entry "Sphere Snake" starts the launcher in that folder;
#   - a short game started through the entry (answer No, SPACE, ESC, F1 on the pause screen)
#     ends with exit code 0 and leaves its best score in %LOCALAPPDATA%\Sphere Snake, and
#     nowhere else;
#   - a silent uninstall removes the program folder, the entry and the listing, and keeps the
#     best score;
#   - OTHER_INSTALLER, made by a build configured with another publisher, installs silently
#     with that publisher's details in the listing and the programs, and uninstalls silently.
# Prints "installer under Wine OK" or the failed checks, and exits 0 or 1.
set -u
installer=$(readlink -f "$1")
license=$(readlink -f "$2")
work=$3
other_installer=${4:+$(readlink -f "$4")}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../tools/xsession.sh"

mkdir -p "$work"
work=$(readlink -f "$work")
tmp=$(mktemp -d "$work/installer.XXXXXX")
export WINEPREFIX=$tmp/prefix
source "$here/../../tools/wine_env.sh"
cleanup() {
    wineserver -k 2>/dev/null
    xs_stop
    rm -rf "$tmp"
}
trap cleanup EXIT
trap "exit 1" INT TERM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { echo "-- $*"; }

# wine_path WINDOWS_PATH: the Unix path of a Windows path in the prefix.
wine_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# wine_env NAME: a Windows environment variable as the prefix's programs see it.
wine_env() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
installed_programs() { wine uninstaller --list 2>/dev/null | tr -d '\r'; }
source "$here/publisher_checks.sh"

# check_publisher INSTALLER: the installed programs' entry among the installed programs and the
# installed programs' version information name the publisher of the installer's build.
check_publisher() {
    publisher_read "$(dirname "$1")/CMakeCache.txt"
    echo "publisher: $pub_who, home page '$pub_homepage'"
    local entry
    wine reg export 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\SphereSnake' \
        "$(winepath -w "$tmp/entry.reg" | tr -d '\r')" /y >/dev/null 2>&1
    # name=value lines of the registry export (UTF-16), the values unescaped.
    entry=$(python3 - "$tmp/entry.reg" <<'PY'
import re, sys
text = open(sys.argv[1], 'rb').read().decode('utf-16')
for name, value in re.findall(r'^"([^"]+)"="((?:[^"\\]|\\.)*)"\r?$', text, re.M):
    print(name + '=' + re.sub(r'\\(.)', r'\1', value))
PY
)
    local field want
    while IFS='|' read -r field want; do
        [ "$(sed -n "s/^$field=//p" <<<"$entry")" = "$want" ] \
            || fail "installed programs' $field '$(sed -n "s/^$field=//p" <<<"$entry")', expected '$want'"
    done <<FIELDS
Publisher|$pub_name
Contact|$pub_who
URLInfoAbout|$pub_homepage
FIELDS
    local program report
    for program in SphereSnake.exe SphereSnakeLauncher.exe; do
        report=$tmp/resources-$program.txt
        wine "$(dirname "$1")/ReadResources.exe" "C:\\Program Files\\Sphere Snake\\$program" \
            "$(winepath -w "$report" | tr -d '\r')" >/dev/null 2>&1
        grep -qxF "CompanyName=$pub_name" "$report" 2>/dev/null \
            || fail "installed $program: $(grep '^CompanyName=' "$report" 2>/dev/null || echo 'no version information')"
        grep -qx 'manifest.context=made' "$report" 2>/dev/null || fail "installed $program: no manifest Windows accepts"
    done
}

# shortcut_field FILE FIELD: the target path (target) or the working folder (workdir) of a
# Windows shortcut (.lnk), read from its LinkInfo and StringData parts.
shortcut_field() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
flags = struct.unpack_from('<I', data, 20)[0]
pos = 76
if flags & 0x01:  # HasLinkTargetIDList
    pos += 2 + struct.unpack_from('<H', data, pos)[0]
target = ''
if flags & 0x02:  # HasLinkInfo
    size, header, info_flags, _, base_offset = struct.unpack_from('<IIIII', data, pos)
    if info_flags & 0x01:  # VolumeIDAndLocalBasePath
        if header >= 0x24:
            offset = struct.unpack_from('<I', data, pos + 28)[0]
            end = data.index(b'\0\0', pos + offset)
            end += (end - pos - offset) % 2
            target = data[pos + offset:end].decode('utf-16-le')
        else:
            end = data.index(b'\0', pos + base_offset)
            target = data[pos + base_offset:end].decode('mbcs' if sys.platform == 'win32' else 'latin-1')
    pos += size
unicode = bool(flags & 0x80)
strings = {}
for bit, name in ((0x04, 'name'), (0x08, 'relative'), (0x10, 'workdir'), (0x20, 'arguments'),
                  (0x40, 'icon')):
    if flags & bit:
        count = struct.unpack_from('<H', data, pos)[0]
        pos += 2
        length = count * 2 if unicode else count
        raw = data[pos:pos + length]
        strings[name] = raw.decode('utf-16-le' if unicode else 'latin-1').rstrip('\0')
        pos += length
strings['target'] = target
print(strings.get(sys.argv[2], ''))
PY
}

# The prefix, made without a display. Wine's own first start has been seen to fail at random
# on a loaded machine ("could not load kernel32.dll"): that attempt's output is shown and the
# prefix made afresh, once.
make_prefix() {
    rm -rf "$WINEPREFIX"
    env -u DISPLAY wineboot -i >"$tmp/prefix.log" 2>&1 &&
        env -u DISPLAY wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
            >>"$tmp/prefix.log" 2>&1 &&
        wineserver -w
}
step "fresh Wine prefix"
SECONDS=0
if ! make_prefix; then
    echo "making the prefix failed, once more; the output was:"
    cat "$tmp/prefix.log"
    wineserver -k 2>/dev/null
    if ! make_prefix; then
        cat "$tmp/prefix.log"
        echo "FAIL: cannot make the Wine prefix"
        exit 1
    fi
fi
echo "made in ${SECONDS} s"
xs_start 1024x768x24 || exit 1

program_files=$(wine_path 'C:\Program Files\Sphere Snake')
local_app_data=$(wine_env LOCALAPPDATA)
score_folder=$(wine_path "$local_app_data\\Sphere Snake")
all_programs=$(wine_path "$(wine_env ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs")
shortcut="$all_programs/Sphere Snake/Sphere Snake.lnk"
echo "program folder: $program_files; score folder: $score_folder"
[ -n "$local_app_data" ] && [ -n "$score_folder" ] || { echo "FAIL: no %LOCALAPPDATA%"; exit 1; }
[ ! -e "$score_folder" ] || fail "the score folder exists before the game ran"

step "silent install: $(basename "$installer") /S"
wine "$installer" /S >"$tmp/install.log" 2>&1
rc=$?
wineserver -w
[ $rc -eq 0 ] || { fail "installer exit code $rc"; cat "$tmp/install.log"; }
for f in SphereSnake.exe SphereSnakeLauncher.exe Uninstall.exe ReadMe.txt License.txt; do
    [ -f "$program_files/$f" ] || fail "$f not installed in $program_files"
done
cmp -s <(sed 's/$/\r/' "$license") "$program_files/License.txt" || fail "License.txt is not the licence"
installed_programs | grep -q '|||Sphere Snake$' || fail "\"Sphere Snake\" not among the installed programs"
check_publisher "$installer"
[ $failures -eq 0 ] || exit 1

step "Start-menu entry"
if [ -f "$shortcut" ]; then
    target=$(shortcut_field "$shortcut" target)
    workdir=$(shortcut_field "$shortcut" workdir)
    echo "target: $target; working folder: $workdir"
    [ "$target" = 'C:\Program Files\Sphere Snake\SphereSnakeLauncher.exe' ] || fail "shortcut target '$target'"
    [ "$workdir" = 'C:\Program Files\Sphere Snake' ] || fail "shortcut working folder '$workdir'"
else
    fail "no Start-menu entry $shortcut"
    ls -R "$all_programs"
    exit 1
fi

step "a short game through the entry: No, SPACE, ESC, F1"
mkdir -p "$tmp/caller"
(cd "$tmp/caller" && exec wine start /wait "$(winepath -w "$shortcut" | tr -d '\r')") >"$tmp/game.log" 2>&1 &
XDRIVE_WINE=1 xs_play_and_quit $! || fail "a short game through the entry"
[ $xs_rc -eq 0 ] || { fail "game started through the entry: exit code $xs_rc"; cat "$tmp/game.log"; }
score=$score_folder/Highscore.hsc
if [ -f "$score" ] && grep -Eq $'^-?[0-9]+\r?$' "$score"; then
    echo "best score in the per-user folder: $(tr -d '\r\n' <"$score")"
else
    fail "no best score in $score_folder"
fi
for f in "$program_files/Highscore.hsc" "$tmp/caller/Highscore.hsc"; do
    [ ! -e "$f" ] || fail "a best score written to $f"
done
cp "$score" "$tmp/score-before" 2>/dev/null

# After a failed game, whatever it left running must not hold up the uninstall below.
[ $failures -eq 0 ] || wineserver -k

step "silent uninstall: Uninstall.exe /S"
wine "$program_files/Uninstall.exe" /S >"$tmp/uninstall.log" 2>&1
rc=$?
# The uninstaller runs from a copy of itself, so wait for every program of the prefix to end.
if ! timeout 120 wineserver -w; then
    fail "programs of the prefix still run 120 s after the uninstall"
    wineserver -k
fi
[ $rc -eq 0 ] || { fail "uninstaller exit code $rc"; cat "$tmp/uninstall.log"; }
[ ! -e "$program_files" ] || fail "the uninstall left $program_files: $(ls -A "$program_files" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the uninstall left the Start-menu entry"
[ ! -e "$all_programs/Sphere Snake" ] || fail "the uninstall left the Start-menu folder"
if installed_programs | grep -q '|||Sphere Snake$'; then fail "still listed among the installed programs"; fi
cmp -s "$tmp/score-before" "$score" || fail "the uninstall did not keep the best score $score"

if [ -n "$other_installer" ]; then
    step "another publisher's installer: $other_installer /S, Uninstall.exe /S"
    wine "$other_installer" /S >"$tmp/install.log" 2>&1
    rc=$?
    wineserver -w
    [ $rc -eq 0 ] || { fail "installer exit code $rc"; cat "$tmp/install.log"; }
    check_publisher "$other_installer"
    wine "$program_files/Uninstall.exe" /S >"$tmp/uninstall.log" 2>&1
    timeout 120 wineserver -w || { fail "programs of the prefix still run 120 s after the uninstall"; wineserver -k; }
    [ ! -e "$program_files" ] || fail "the uninstall left $program_files"
fi

[ $failures -eq 0 ] || exit 1
echo "installer under Wine OK"
