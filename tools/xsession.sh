# SPDX-License-Identifier: MIT
# xsession.sh: bash functions to run the game under a private X server and play it. Sourced by
# tools/screenshots.sh and the install tests; everything goes through xdrive, the tests' outside
# player from the command line (tests/support/player/xdrive.cpp, built with the tests), whose
# path the caller puts in XDRIVE. With XDRIVE_WINE=1 the game is the Windows program under Wine.
#
#   xs_start WxHxD        start a private Xvfb (xdrive x-server), export DISPLAY
#   xs_stop               end that server
#   xs_wait_window TITLE  wait (up to 30 s) for a visible window titled exactly TITLE; prints its id
#   xs_answer_no          answer the game's start-up question No (windowed)
#   xs_wait_drawn ID      wait (up to 30 s) until the game window ID shows a drawn frame
#   xs_hold_until ID KEY SCREEN
#                         hold KEY on the game window ID until it shows SCREEN (skill-menu,
#                         running, pause, death, level-complete), up to 30 s
#   xs_focus ID           give the keyboard focus to window ID (there is no window manager)
#   xs_tap KEY [MS]       press and release KEY (an X keysym name), held MS milliseconds (50)
#   xs_shot ID FILE       save the game window ID as a PNG; prints "WxH white=N green=N yellow=N red=N"

xs_pid=""
xs_dir=""

xs_drive() {
    local wine=()
    [ -z "${XDRIVE_WINE:-}" ] || wine=(--wine)
    "${XDRIVE:?XDRIVE names the xdrive program}" "${wine[@]}" "$@"
}

xs_start() {
    xs_dir=$(mktemp -d "${TMPDIR:-/tmp}/xsession.XXXXXX")
    # Started directly by this shell, so that the server ends with it should xs_stop not come.
    "${XDRIVE:?XDRIVE names the xdrive program}" x-server "$1" >"$xs_dir/display" 2>"$xs_dir/log" &
    xs_pid=$!
    # xdrive prints the display once the server takes clients.
    local i
    for i in $(seq 1 300); do
        if grep -q '^:[0-9]' "$xs_dir/display" 2>/dev/null; then
            export DISPLAY="$(head -n 1 "$xs_dir/display")"
            return 0
        fi
        kill -0 "$xs_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "the X server did not start:" >&2
    cat "$xs_dir/log" >&2
    return 1
}

xs_stop() {
    if [ -n "$xs_pid" ]; then
        kill "$xs_pid" 2>/dev/null
        wait "$xs_pid" 2>/dev/null
        xs_pid=""
    fi
    [ -z "$xs_dir" ] || rm -rf "$xs_dir"
    xs_dir=""
}

xs_wait_window() {
    xs_drive wait-window "$1" 30000
}

xs_answer_no() {
    xs_drive answer no 30000
}

xs_wait_drawn() {
    xs_drive wait-drawn "$1" 30000
}

xs_hold_until() {
    xs_drive hold-until-screen "$1" "$2" "$3" 30000
}

xs_focus() {
    xs_drive focus "$1"
}

xs_tap() {
    xs_drive tap "$1" "${2:-50}"
}

xs_shot() {
    xs_drive shot "$1" "$2"
}
