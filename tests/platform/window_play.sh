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

open_game_window "$qel2" "$game"
open_purchase_menu
menu=$(window_checksum "$window")
land_at_a_start
sleep 2
played=$(window_checksum "$window")
[ -n "$menu" ] && [ -n "$played" ] || fail "the window could not be read back"
[ "$menu" != "$played" ] || fail "the game screen equals the purchase menu: the clicks did not reach the game"
echo "the clicks at the desktop pointer's place led from the purchase menu to the game"
quit_game
echo "window play test passed"
