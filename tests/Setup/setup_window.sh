#!/usr/bin/env bash
# The installer started with no arguments on a desktop (a virtual X server), as a file
# manager starts it: the language choice appears as the system's dialog, Enter takes
# English, the panels follow with Enter to the end, and the game's files are installed,
# with its desktop entries, and it ends with status 0.
# Skipped (status 77) when Xvfb, xwd, xwininfo or xdotool is missing or no server starts.
# usage: setup_window.sh <install media folder>
set -u
media=$(realpath "$1")
readonly kTestName="setup window test"
readonly kScreenWidth=1024 kScreenHeight=768
readonly kWaitSeconds=60
work=$(mktemp -d)
. "$(cd "$(dirname "$0")/../support" && pwd)/xvfb.sh"
trap cleanup_xvfb EXIT

require_tools Xvfb xwd xwininfo xdotool timeout
[ -x "$media/setup" ] || fail "no installer in $media"

cp -r "$media" "$work/media"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy QEL2_PREFIX="$work/prefix" XDG_DATA_HOME="$work/data"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")/../platform" && pwd)/window_smoke.lsan"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY DEBUGACTIVE

start_server || skip "Xvfb could not start: $(tail -3 "$work/xvfb.log" 2>/dev/null)"
start_program "$work/media" ./setup SDL_RENDER_DRIVER=software
box=$(find_named_window "Language Selection")
[ -n "$box" ] || fail "the language choice did not appear on $DISPLAY"
echo "the language choice appeared as the system's dialog"
send_keys "$box" Return
panel=$(find_named_window "Setup")
[ -n "$panel" ] || fail "the installer's window did not appear after the language choice"
sleep 2
send_keys "$panel" Return  # the options panel's Next: the copy starts
# The copy, then the last panel, whose OK ends the installer.
for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$ppid_" 2>/dev/null || break
    sleep 2
    send_keys "$panel" Return
done
wait_program
[ -n "$status" ] || fail "the installer did not end"
[ "$status" -eq 0 ] || fail "the installer ended with status $status"
installed="$work/prefix/drive_c/QEL2"
[ -f "$installed/qel2" ] || [ -f "$installed/qel2.res" ] || fail "no game files in $installed"
ls "$work/data/applications/"*.desktop >/dev/null 2>&1 || fail "no desktop entries were written"
grep -q "check_ptr" "$work/program.log" && fail "the installer printed its memory checks on a normal install"
echo "$(ls "$installed" | wc -l) files installed, with $(ls "$work/data/applications" | wc -l) desktop entries"
echo "setup window test passed"
