#!/usr/bin/env bash
# A drag over the map in a real window under a virtual X server, as a hand makes it: the
# desktop pointer pressed on empty ground above and left of the landing, moved across it in
# steps over several frames, and let go. While the button is held the game draws the drag
# rectangle from the press point to the pointer (its top edge read back from the server as
# one straight line of one colour); once let go the rectangle is gone. The custom game is
# reached and left as window_play.sh does. Skipped (status 77) when Xvfb, xwd, xwininfo,
# xdotool or od is missing or no server starts.
# usage: window_drag.sh <qel2 program> <game folder>
set -u
qel2=$(realpath "$1")
game=$2
readonly kTestName="window drag test"
readonly kScreenWidth=1024 kScreenHeight=768 kFrameWidth=640
readonly kWaitSeconds=30
# The drag in frame pixels: from the press point to where it is let go, in kDragSteps moves.
readonly kPressX=310 kPressY=175 kEndX=430 kEndY=295 kDragSteps=4
work=$(mktemp -d)
. "$(cd "$(dirname "$0")/../support" && pwd)/xvfb.sh"
trap cleanup_xvfb EXIT

require_tools Xvfb xwd xwininfo xdotool od awk timeout
[ -x "$qel2" ] || fail "no program at $qel2"
[ -d "$game" ] || fail "no game folder at $game"

open_game_window "$qel2" "$game"

# The window's picture from the server into a file.
grab() { xwd -silent -id "$window" >"$1" 2>/dev/null; }

# Big-endian 32-bit field n (from 0) of an XWD file's header.
xwd_field() { od -An -v -tu1 -j $(($2 * 4)) -N 4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }

# Of the frame pixels x0..x1 of frame row y in the picture, how many show the row's most
# common colour, out of how many: "count total".
row_uniformity() {
    local file=$1 y=$2 x0=$3 x1=$4
    local header ncolors bpp bpl
    header=$(xwd_field "$file" 0)
    bpp=$(xwd_field "$file" 11)
    bpl=$(xwd_field "$file" 12)
    ncolors=$(xwd_field "$file" 19)
    local row=$((header + ncolors * 12 + (y * scale + scale / 2) * bpl))
    od -An -v -tx1 -j "$row" -N "$bpl" "$file" | tr -s ' \n' '\n' | grep . |
        awk -v bytes=$((bpp / 8)) -v x0="$x0" -v x1="$x1" -v scale="$scale" '
            { b[NR - 1] = $1 }
            END {
                for (x = x0; x <= x1; ++x) {
                    at = (x * scale + int(scale / 2)) * bytes; c = ""
                    for (k = 0; k < bytes; ++k) c = c b[at + k]
                    n[c]++; total++
                }
                best = 0; for (c in n) if (n[c] > best) best = n[c]
                print best, total
            }'
}

# True when the drag rectangle's top edge, frame row kPressY between the press and the end
# point, is one line of one colour (nine tenths of it or more: the pointer may cover some).
top_edge_drawn() {
    local count total
    read -r count total <<<"$(row_uniformity "$1" "$kPressY" $((kPressX + 2)) $((kEndX - 12)))"
    echo "  $2: $count of $total pixels of the top edge in one colour"
    [ "$total" -gt 0 ] && [ $((count * 10)) -ge $((total * 9)) ]
}

open_purchase_menu
land_at_a_start
sleep 3

grab "$work/before.xwd"
move_frame "$kPressX" "$kPressY"
sleep 0.5
xdotool mousedown 1
sleep 0.5
for step in $(seq 1 "$kDragSteps"); do
    move_frame $((kPressX + (kEndX - kPressX) * step / kDragSteps)) $((kPressY + (kEndY - kPressY) * step / kDragSteps))
    sleep 0.5
done
sleep 1
grab "$work/held.xwd"
xdotool mouseup 1
sleep 2
grab "$work/after.xwd"
for f in before held after; do [ -s "$work/$f.xwd" ] || fail "the window could not be read back ($f)"; done

echo "the drag's top edge, frame row $kPressY:"
top_edge_drawn "$work/before.xwd" "before the press" && fail "a line of one colour was there before the drag"
top_edge_drawn "$work/held.xwd" "held after $kDragSteps moves" || fail "no drag rectangle while the button was held"
top_edge_drawn "$work/after.xwd" "let go" && fail "the drag rectangle stayed after the button was let go"
echo "the drag spanned the frames of its moves and ended on the release"

quit_game
echo "window drag test passed"
