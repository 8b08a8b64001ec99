#!/usr/bin/env bash
# The game in a real window, under a virtual X server of 1024 x 768:
#  1. the window opens wholly inside the screen, at 640 x 480 (the largest whole multiple
#     that fits), its first frame read back from the X server is not blank, and E (the main
#     menu's Exit) sent to the window ends the program with status 0;
#  2. when the X server goes away under it, the program ends by itself with the status of
#     a lost display (69) instead of running on.
# Skipped (status 77) when Xvfb, xwd or xdotool is missing or the server cannot start.
# usage: window_smoke.sh <qel2 program> <game folder>
set -u
qel2=$1
game=$2
readonly kScreenWidth=1024 kScreenHeight=768 kWindowWidth=640 kWindowHeight=480
readonly kDisplayLostStatus=69
readonly kWaitSeconds=20  # every wait below gives up after this long

readonly kTestName="window smoke test"
work=$(mktemp -d)
. "$(cd "$(dirname "$0")/../support" && pwd)/xvfb.sh"
trap cleanup_xvfb EXIT
require_tools Xvfb xwd xdotool od timeout
[ -x "$qel2" ] || fail "no program at $qel2"
[ -d "$game" ] || fail "no game folder at $game"

prepare_game_copy "$game"

# Starts the game; any arguments are settings of its environment (NAME=value).
start_game() { start_program "$work/game" "$qel2" "$@"; }

# The game's window, once it is shown; empty when it never appears.
find_window() {
    timeout $kWaitSeconds xdotool search --sync --onlyvisible --name '^Q\.E\.L\. 2$' 2>/dev/null | head -1
}

# How many different pixel values (up to 3) the window's picture on the server has.
distinct_pixels() {
    local shot="$work/frame.xwd"
    xwd -silent -id "$1" >"$shot" 2>/dev/null || { echo 0; return; }
    # The header (its size first, the number of colour entries at byte 76, both big-endian)
    # and 12 bytes per colour entry come before the pixels.
    local header colours
    header=$(od -An -N4 -tu4 --endian=big "$shot" | tr -d ' ')
    colours=$(od -An -j76 -N4 -tu4 --endian=big "$shot" | tr -d ' ')
    [ -n "$header" ] && [ -n "$colours" ] || { echo 0; return; }
    tail -c +$((header + colours * 12 + 1)) "$shot" | od -An -v -tx4 -w4 | sort -u | head -3 | wc -l
}

start_server || skip "Xvfb could not start: $(tail -3 "$work/xvfb.log" 2>/dev/null)"

# 1. Opens inside the screen, shows a picture, and Exit ends it with status 0: once on the
#    window's own surface (the software path), once with the renderer SDL picks (on a
#    virtual server usually GL drawn by the processor).
check_window_and_esc() {
    local path=$1
    shift
    start_game "$@"
    local window
    window=$(find_window)
    [ -n "$window" ] || fail "$path: no window appeared on $DISPLAY"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$path: window at ${X},${Y}, ${WIDTH} x ${HEIGHT} on a ${kScreenWidth} x ${kScreenHeight} screen"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le $kScreenWidth ] && [ $((Y + HEIGHT)) -le $kScreenHeight ] ||
        fail "$path: the window is not wholly inside the screen"
    [ "$WIDTH" -eq $kWindowWidth ] && [ "$HEIGHT" -eq $kWindowHeight ] ||
        fail "$path: the window is ${WIDTH} x ${HEIGHT}, not ${kWindowWidth} x ${kWindowHeight}"
    local shown=0 deadline=$((SECONDS + kWaitSeconds))
    while [ $SECONDS -lt $deadline ]; do
        shown=$(distinct_pixels "$window")
        [ "$shown" -ge 2 ] && break
        sleep 0.2
    done
    [ "$shown" -ge 2 ] || fail "$path: the window's picture stayed blank"
    echo "$path: the first frame read back from the server shows a picture"
    timeout $kWaitSeconds xdotool windowfocus --sync "$window" >/dev/null 2>&1 || fail "$path: the window could not take the focus"
    # Space ends the start-up movie (and does nothing in the main menu); E leaves the main
    # menu; a key then passes each of the two closing pictures.
    xdotool key space
    sleep 2
    xdotool key e
    sleep 1
    xdotool key Return
    sleep 1
    xdotool key Return
    wait_program
    [ -n "$status" ] || fail "$path: Exit did not end the program"
    [ "$status" -eq 0 ] || fail "$path: the program ended with status $status after Exit"
    echo "$path: Exit ended the program with status 0"
}
check_window_and_esc "window surface" SDL_RENDER_DRIVER=software
# The GL driver that SDL loads for a renderer is unloaded again before the sanitizer's leak
# check runs, so what it keeps cannot be told from the program's own: no leak check here.
check_window_and_esc "renderer" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
stop_server

# 2. The X server goes away under the running game.
start_server || fail "Xvfb could not start a second time"
start_game
window=$(find_window)
[ -n "$window" ] || fail "no window appeared on $DISPLAY for the second run"
stop_server
wait_program
[ -n "$status" ] || fail "the program kept running after the X server went away"
[ "$status" -eq $kDisplayLostStatus ] || fail "the program ended with status $status when the display went away"
grep -q "connection to the display was lost" "$work/program.log" || fail "no note of the lost display"
echo "the lost display ended the program with status $kDisplayLostStatus"
echo "window smoke test passed"
