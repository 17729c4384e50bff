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
#   xs_hold_until_gone ID KEY
#                         hold KEY on the game window ID until the window goes (the game
#                         ended), up to 30 s
#   xs_class ID           print the class of window ID (WM_CLASS's second string)
#   xs_focus ID           give the keyboard focus to window ID (there is no window manager)
#   xs_tap KEY [MS]       press and release KEY (an X keysym name), held MS milliseconds (50)
#   xs_shot ID FILE       save the game window ID as a PNG; prints "WxH white=N green=N yellow=N red=N"
#   xs_wait_exit PID S    await the end of the process PID (a child of this shell), S seconds at
#                         most (then it is killed); its exit code in xs_rc
#   xs_play_and_quit PID [CHECK...]
#                         one short game of the program just started as PID: answers No, awaits
#                         its window and first frame (runs CHECK... with the window's id added,
#                         when given), holds SPACE until it runs, ESC until it pauses, F1 until
#                         the window goes, and awaits the exit; the window in xs_window, the exit
#                         code in xs_rc; returns 1 after saying on stderr which step failed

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

xs_hold_until_gone() {
    xs_drive hold-until-gone "$1" "$2" 30000
}

xs_class() {
    xs_drive class "$1"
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

xs_wait_exit() {
    local i
    xs_rc=-1
    for i in $(seq 1 $(($2 * 10))); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then
        echo "the game still runs $2 s on; ended" >&2
        kill "$1" 2>/dev/null
        wait "$1" 2>/dev/null
        return 1
    fi
    wait "$1"
    xs_rc=$?
}

xs_play_and_quit() {
    local pid=$1 problem=""
    shift
    xs_window=""
    xs_rc=-1
    if ! xs_answer_no; then
        problem="the start-up question did not appear or take No"
    elif ! xs_window=$(xs_wait_window 'Sphere Snake') || ! xs_wait_drawn "$xs_window"; then
        problem="the game window or its first frame did not appear"
    elif [ $# -gt 0 ] && ! "$@" "$xs_window"; then
        problem="$* $xs_window failed"
    else
        # Wine's window may hand the focus to a window of its own: no failure.
        xs_focus "$xs_window" 2>/dev/null || true
        if ! xs_hold_until "$xs_window" space running; then
            problem="SPACE did not start the game"
        elif ! xs_hold_until "$xs_window" Escape pause; then
            problem="ESC did not pause the game"
        elif ! xs_hold_until_gone "$xs_window" F1; then
            problem="F1 on the pause screen did not end the game"
        fi
    fi
    if [ -n "$problem" ]; then
        echo "$problem" >&2
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return 1
    fi
    xs_wait_exit "$pid" 30
}
