# Shell helpers of the real-window tests: a virtual X server of their own, a program run
# in it, waits with a deadline, and the window's picture read back from the server.
# Source it after setting: work (a scratch folder), kScreenWidth, kScreenHeight and
# kWaitSeconds. Skips (status 77) and failures print what the program wrote.

skip() { echo "${kTestName:-real-window test} skipped: $*"; exit 77; }
fail() {
    echo "${kTestName:-real-window test} FAILED: $*"
    [ -f "$work/program.log" ] && { echo "--- program output"; cat "$work/program.log"; }
    exit 1
}

require_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh installs it)"
    done
}

xpid=""
ppid_=""
cleanup_xvfb() {
    [ -n "$ppid_" ] && kill -KILL "$ppid_" 2>/dev/null
    [ -n "$xpid" ] && kill -KILL "$xpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}

# Starts a virtual X server on a free display number; false when it cannot start.
start_server() {
    : >"$work/displayfd"
    Xvfb -displayfd 3 -screen 0 "${kScreenWidth}x${kScreenHeight}x24" -nolisten tcp \
        3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
    xpid=$!
    local deadline=$((SECONDS + kWaitSeconds))
    while [ $SECONDS -lt $deadline ]; do
        if [ -s "$work/displayfd" ] && grep -q . "$work/displayfd"; then
            export DISPLAY=":$(head -1 "$work/displayfd")"
            return 0
        fi
        kill -0 "$xpid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$xpid" 2>/dev/null
    xpid=""
    return 1
}

stop_server() {
    kill -KILL "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    xpid=""
}

# The game's own copy for one test: the game writes its settings into its folder and takes
# a single-instance lock in the runtime folder, both this test's own, so it runs beside
# anything else; in the sanitizer build, what the system's message-bus library keeps to
# the end is its own.
prepare_game_copy() {
    cp -r "$1" "$work/game"
    mkdir -m 700 "$work/run"
    export XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/../platform" && pwd)/window_smoke.lsan"
    unset SDL_VIDEODRIVER WAYLAND_DISPLAY
}

# Starts a program in a folder: start_program <folder> <program> [NAME=value ...].
start_program() {
    local folder=$1 program=$2
    shift 2
    (cd "$folder" && exec env "$@" "$program") >"$work/program.log" 2>&1 &
    ppid_=$!
}

# Waits for the program to end and sets status to its exit status, or to nothing when it
# still runs. (It runs in this shell, not a subshell, so that wait knows the program.)
wait_program() {
    status=""
    local deadline=$((SECONDS + kWaitSeconds))
    while [ $SECONDS -lt $deadline ]; do
        if ! kill -0 "$ppid_" 2>/dev/null; then
            wait "$ppid_"
            status=$?
            ppid_=""
            return
        fi
        sleep 0.1
    done
}

# The id of the top-level window called exactly $1 once it is shown; empty when none
# appears. Found in the server's window tree, so that windows without a window manager's
# properties (the system's dialogs) are found too.
find_named_window() {
    local deadline=$((SECONDS + kWaitSeconds)) id=""
    while [ $SECONDS -lt $deadline ]; do
        id=$(xwininfo -root -children 2>/dev/null | grep -F " \"$1\": " | head -1 | awk '{ print $1 }')
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.2
    done
}

# The window's pixels as read back from the server, as one checksum.
window_checksum() {
    xwd -silent -id "$1" 2>/dev/null | md5sum | cut -d' ' -f1
}

# Sends keys to a window after giving it the focus: send_keys <window> <key>...
send_keys() {
    local window=$1
    shift
    xdotool windowfocus "$window" >/dev/null 2>&1
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.5
    done
}

# The game in its own copy of the game folder, in a window of a server of its own:
# open_game_window <qel2 program> <game folder>. Sets window, X, Y, WIDTH, HEIGHT and scale
# (window pixels per frame pixel; needs kFrameWidth); skips when no server starts.
open_game_window() {
    prepare_game_copy "$2"
    start_server || skip "Xvfb could not start: $(tail -3 "$work/xvfb.log" 2>/dev/null)"
    start_program "$work/game" "$1" SDL_RENDER_DRIVER=software
    window=$(find_named_window "Q.E.L. 2")
    [ -n "$window" ] || fail "no window appeared on $DISPLAY"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    scale=$((WIDTH / kFrameWidth))
    [ "$scale" -ge 1 ] || fail "the window is ${WIDTH} wide"
    echo "window at ${X},${Y}, ${WIDTH} x ${HEIGHT}, frame scale ${scale}"
}

# Moves the desktop pointer to a pixel of the game's 640 x 480 frame (and clicks there).
move_frame() {
    xdotool mousemove --sync $((X + $1 * scale + scale / 2)) $((Y + $2 * scale + scale / 2)) >/dev/null 2>&1
}
click_frame() {
    move_frame "$1" "$2"
    sleep 0.3
    xdotool click 1
}

# From the start-up movie to a custom game's purchase menu: the movie ended by a key, N and
# U, and Enter through the set-up pages (team set-up, world page, options).
open_purchase_menu() {
    sleep 1
    send_keys "$window" space  # ends the start-up movie; nothing in the main menu
    sleep 2                    # the loading screen and the main menu's first frames
    send_keys "$window" n u
    sleep 1
    send_keys "$window" Return Return Return
    sleep 2
}

# From the purchase menu to the first turn: its Done, then clicks on squares across the map
# until a start is taken (a refused one leaves the game asking; a later click on the game
# screen only selects).
land_at_a_start() {
    click_frame 590 461
    sleep 4
    for spot in "400 240" "470 380" "250 120" "300 330" "480 100" "200 400"; do
        click_frame $spot
        sleep 2
    done
}

# F10 and Enter quit to the main menu, E and Enter for each closing picture end the game,
# which must end with status 0.
quit_game() {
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
}
