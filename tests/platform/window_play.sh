#!/usr/bin/env bash
# A custom game started and left in a real window under a virtual X server, with the
# pointer moved and clicked as a desktop does (absolute positions, not relative motion):
# N, U and Enter through the set-up pages; a click on the purchase menu's Done and on the
# map's squares until a start is taken; the game screen read back differs from the
# purchase menu; F10 and Enter quit to the main menu; E and Enter end it with status 0.
# Skipped (status 77) when Xvfb, xwd, xwininfo or xdotool is missing or no server starts.
# usage: window_play.sh <qel2 program> <game folder>
set -u
qel2=$(realpath "$1")
game=$2
readonly kTestName="window play test"
readonly kScreenWidth=1024 kScreenHeight=768 kFrameWidth=640
readonly kWaitSeconds=30
work=$(mktemp -d)
. "$(cd "$(dirname "$0")/../support" && pwd)/xvfb.sh"
trap cleanup_xvfb EXIT

require_tools Xvfb xwd xwininfo xdotool md5sum timeout
[ -x "$qel2" ] || fail "no program at $qel2"
[ -d "$game" ] || fail "no game folder at $game"

prepare_game_copy "$game"

start_server || skip "Xvfb could not start: $(tail -3 "$work/xvfb.log" 2>/dev/null)"
start_program "$work/game" "$qel2" SDL_RENDER_DRIVER=software
window=$(find_named_window "Q.E.L. 2")
[ -n "$window" ] || fail "no window appeared on $DISPLAY"
eval "$(xdotool getwindowgeometry --shell "$window")"
scale=$((WIDTH / kFrameWidth))
[ "$scale" -ge 1 ] || fail "the window is ${WIDTH} wide"
echo "window at ${X},${Y}, ${WIDTH} x ${HEIGHT}, frame scale ${scale}"

# Moves the desktop pointer to a pixel of the game's 640 x 480 frame and clicks there.
click_frame() {
    xdotool mousemove --sync $((X + $1 * scale + scale / 2)) $((Y + $2 * scale + scale / 2)) >/dev/null 2>&1
    sleep 0.3
    xdotool click 1
}

sleep 1
send_keys "$window" space  # ends the start-up movie; nothing in the main menu
sleep 2                    # the loading screen and the main menu's first frames
send_keys "$window" n u
sleep 1
send_keys "$window" Return Return Return  # team set-up, world page, options
sleep 2
menu=$(window_checksum "$window")
click_frame 590 461  # the purchase menu's Done
sleep 4
# The start location: squares across the map until one is taken (a refused one leaves the
# game asking; a later click on the game screen only selects).
for spot in "400 240" "470 380" "250 120" "300 330" "480 100" "200 400"; do
    click_frame $spot
    sleep 2
done
sleep 2
played=$(window_checksum "$window")
[ -n "$menu" ] && [ -n "$played" ] || fail "the window could not be read back"
[ "$menu" != "$played" ] || fail "the game screen equals the purchase menu: the clicks did not reach the game"
echo "the clicks at the desktop pointer's place led from the purchase menu to the game"
send_keys "$window" F10
sleep 1
send_keys "$window" Return
sleep 3
send_keys "$window" e
sleep 1
send_keys "$window" Return Return
wait_program
[ -n "$status" ] || fail "the game did not end after Exit"
[ "$status" -eq 0 ] || fail "the game ended with status $status"
echo "window play test passed"
