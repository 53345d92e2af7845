#!/bin/bash
# The real editor under a virtual X server: it opens a file named on its command line, takes
# typed text, saves with Ctrl+S and quits with Alt+F4; the file then holds exactly the typed
# text and the old one, with the file's own (LF) line ends.
#
# Usage: edit-save-quit.sh <path of the qe executable>
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).

set -u

qe=${1:?usage: edit-save-quit.sh <qe>}
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid=
qe_pid=

# Ends only what this script started, by its process id.
cleanup() {
    if [ -n "$qe_pid" ] && kill -0 "$qe_pid" 2>/dev/null; then
        kill "$qe_pid" 2>/dev/null
        wait "$qe_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [ -s "$work/qe.log" ]; then
        echo "--- output of qe:"
        cat "$work/qe.log"
    fi
    exit 1
}

# Waits up to about ten seconds for a condition (a command) to hold.
wait_for() {
    local tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -ge 100 ] && return 1
        sleep 0.1
    done
}

# No user's files: a home and configuration of its own, no language or settings from outside.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset USER_INI LANG LC_ALL OSDIR ULSPATH HELP BOOKSHELF KIP_OVERRIDE_FONT_NAME \
    KIP_OVERRIDE_FONT_SIZE QT_QPA_PLATFORM WAYLAND_DISPLAY
cd "$work" || fail "cannot enter $work"

# A display that is free: the server picks it and writes its number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() { [ -s "$work/display" ]; }
wait_for display_known || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

document="$work/notes.txt"
printf 'first line\nsecond line\n' >"$document"

QT_QPA_PLATFORM=xcb "$qe" "$document" >"$work/qe.log" 2>&1 &
qe_pid=$!

window=
find_window() {
    window=$(xdotool search --all --onlyvisible --pid "$qe_pid" --name '^Text Editor-' 2>/dev/null |
        head -n 1)
    [ -n "$window" ]
}
wait_for find_window || fail "the editor's window did not appear"
[ "$(xdotool getwindowname "$window")" = "Text Editor-$document" ] ||
    fail "unexpected title: $(xdotool getwindowname "$window")"

# Without a window manager nothing gives the window the keyboard: give it to it, then type
# as a keyboard would.
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
sleep 0.5
xdotool key --clearmodifiers ctrl+Home
xdotool type --delay 30 'typed'
xdotool key --clearmodifiers Return

saved() { [ "$(cat "$document")" != "$(printf 'first line\nsecond line\n')" ]; }
xdotool key --clearmodifiers ctrl+s
wait_for saved || fail "Ctrl+S did not save the file"

xdotool key --clearmodifiers alt+F4
ended() { ! kill -0 "$qe_pid" 2>/dev/null; }
wait_for ended || fail "Alt+F4 did not end the editor"
wait "$qe_pid"
status=$?
qe_pid=
[ "$status" -eq 0 ] || fail "the editor ended with exit code $status"

expected="$work/expected.txt"
printf 'typed\nfirst line\nsecond line\n' >"$expected"
cmp -s "$expected" "$document" ||
    fail "the saved file differs: $(od -c "$document" | head -n 5)"
[ -s "$XDG_CONFIG_HOME/qe.ini" ] || fail "no settings were written at the close"

echo "PASS"
exit 0
