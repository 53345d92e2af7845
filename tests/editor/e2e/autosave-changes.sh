#!/bin/bash
# The real editor under a virtual X server, with automatic saving after ten changes set in
# qe.ini: ten typed characters leave the file alone, the eleventh saves it without Ctrl+S.
#
# Usage: autosave-changes.sh <path of the qe executable>
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).

set -u

qe=${1:?usage: autosave-changes.sh <qe>}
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
    for pid in "$qe_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -s "$work/qe.log" ] && { echo "--- output of qe:"; cat "$work/qe.log"; }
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

# No user's files: a home and configuration of its own, no language from outside.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset USER_INI LANG LC_ALL OSDIR ULSPATH HELP BOOKSHELF KIP_OVERRIDE_FONT_NAME \
    KIP_OVERRIDE_FONT_SIZE QT_QPA_PLATFORM WAYLAND_DISPLAY
cd "$work" || fail "cannot enter $work"
printf '[AutoSave]\r\nType=Changes\r\nChanges=10\r\n' >"$XDG_CONFIG_HOME/qe.ini"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() { [ -s "$work/display" ]; }
wait_for display_known || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

document="$work/notes.txt"
original=$(printf 'first line\nsecond line\n')
printf '%s\n' "$original" >"$document"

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
xdotool key --clearmodifiers ctrl+Home

xdotool type --delay 30 'abcdefghij'
# The editor has had time to handle the ten changes; the file must still be the old one.
sleep 1
[ "$(cat "$document")" = "$original" ] || fail "ten changes saved the file"

xdotool type --delay 30 'k'
saved() { [ "$(cat "$document")" != "$original" ]; }
wait_for saved || fail "the eleventh change did not save the file"
expected="$work/expected.txt"
printf 'abcdefghijkfirst line\nsecond line\n' >"$expected"
cmp -s "$expected" "$document" ||
    fail "the saved file differs: $(od -c "$document" | head -n 5)"

# Saved, so nothing is asked at the close.
xdotool key --clearmodifiers alt+F4
ended() { ! kill -0 "$qe_pid" 2>/dev/null; }
wait_for ended || fail "Alt+F4 did not end the editor"
wait "$qe_pid"
status=$?
qe_pid=
[ "$status" -eq 0 ] || fail "the editor ended with exit code $status"

echo "PASS"
exit 0
