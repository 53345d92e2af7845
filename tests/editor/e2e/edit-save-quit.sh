#!/bin/bash
# The real editor under a virtual X server, without a window manager: it opens a file named
# on its command line, takes typed text, saves with Ctrl+S and quits with Alt+F4; the file then
# holds exactly the typed text and the old one, with the file's own (LF) line ends.
#
# Usage: edit-save-quit.sh <path of the qe executable>
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).

set -u

qe=$(realpath "${1:?usage: edit-save-quit.sh <qe>}")
here=$(cd "$(dirname "$0")" && pwd)
needed=(Xvfb xdotool)
source "$here/session.sh"
start_display

document="$work/notes.txt"
printf 'first line\nsecond line\n' >"$document"

# Without a window manager nothing gives the window the keyboard: start_qe gives it to it.
start_qe "$document"
[ "$(xdotool getwindowname "$window")" = "Text Editor-$document" ] ||
    fail "unexpected title: $(xdotool getwindowname "$window")"
sleep 0.2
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
[ "$status" -eq 0 ] || fail "the editor ended with exit code $status"

expected="$work/expected.txt"
printf 'typed\nfirst line\nsecond line\n' >"$expected"
cmp -s "$expected" "$document" ||
    fail "the saved file differs: $(od -c "$document" | head -n 5)"
[ -s "$XDG_CONFIG_HOME/qe.ini" ] || fail "no settings were written at the close"

echo "PASS"
exit 0
