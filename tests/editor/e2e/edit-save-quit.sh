#!/bin/bash
# The real editor under a virtual X server: it opens a file named on its command line, takes
# typed text, saves with Ctrl+S and quits with Alt+F4; the file then holds exactly the typed
# text and the old one, with the file's own (LF) line ends.
#
# Usage: edit-save-quit.sh <path of the qe executable>
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).

set -u

qe=${1:?usage: edit-save-quit.sh <qe>}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e-lib.sh"
e2e_require Xvfb xdotool
e2e_start_display

document="$work/notes.txt"
printf 'first line\nsecond line\n' >"$document"

e2e_start_qe "$document"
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
e2e_wait_qe_end "Alt+F4"

expected="$work/expected.txt"
printf 'typed\nfirst line\nsecond line\n' >"$expected"
cmp -s "$expected" "$document" ||
    fail "the saved file differs: $(od -c "$document" | head -n 5)"
[ -s "$XDG_CONFIG_HOME/qe.ini" ] || fail "no settings were written at the close"

echo "PASS"
exit 0
