#!/bin/bash
# The real editor under a virtual X server with a file of 10 MB on one line (a minified file):
# it opens the file, takes text typed at its start and in its middle, saves with Ctrl+S and
# quits with Alt+F4; the file then holds exactly the old bytes with the typed ones in place.
#
# Usage: long-line-save.sh <path of the qe executable>
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).

set -u

qe=${1:?usage: long-line-save.sh <qe>}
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

# The large-file question stays away.
printf '[General]\nWarnLargeFiles=False\n' >"$XDG_CONFIG_HOME/qe.ini"

document="$work/oneline.json"
yes '{"k":12345,"v":"abc"},' | tr -d '\n' | head -c 10485760 >"$document"
cp "$document" "$work/original.json"

QT_QPA_PLATFORM=xcb "$qe" "$document" >"$work/qe.log" 2>&1 &
qe_pid=$!

window=
find_window() {
    window=$(xdotool search --onlyvisible --pid "$qe_pid" --name '^Text Editor-' 2>/dev/null |
        head -n 1)
    [ -n "$window" ]
}
wait_for find_window || fail "the editor's window did not appear"

xdotool windowfocus --sync "$window" || fail "cannot focus the window"
sleep 0.5
# At the start of the line, then a little way in and at the end.
xdotool key --clearmodifiers ctrl+Home
xdotool type --delay 30 'AB'
xdotool key --clearmodifiers End
xdotool type --delay 30 'Z'
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 30 'E'

saved() { ! cmp -s "$document" "$work/original.json"; }
xdotool key --clearmodifiers ctrl+s
wait_for saved || fail "Ctrl+S did not save the file"

xdotool key --clearmodifiers alt+F4
ended() { ! kill -0 "$qe_pid" 2>/dev/null; }
wait_for ended || fail "Alt+F4 did not end the editor"
wait "$qe_pid"
status=$?
qe_pid=

# With word wrap on, End goes to the end of the first display line: Z lands where that line
# ends, which the editor alone knows; the rest must be the old bytes exactly.
size=$(stat -c %s "$document")
[ "$size" -eq $((10485760 + 4)) ] || fail "the saved file has $size bytes"
[ "$(head -c 2 "$document")" = "AB" ] || fail "the start is $(head -c 10 "$document")"
[ "$(tail -c 1 "$document")" = "E" ] || fail "the end is $(tail -c 10 "$document")"
z=$(head -c 4096 "$document" | grep -bo 'Z' | head -n 1 | cut -d: -f1)
[ -n "$z" ] || fail "no Z in the first display lines"
expected="$work/expected.json"
{
    printf 'AB'
    head -c $((z - 2)) "$work/original.json"
    printf 'Z'
    tail -c +$((z - 1)) "$work/original.json"
    printf 'E'
} >"$expected"
cmp -s "$expected" "$document" || fail "the saved file differs from the old one with the typing"

echo "PASS"
exit 0
