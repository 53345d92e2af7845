#!/bin/bash
# The real editor under a private X server, with automatic saving after ten changes set in
# qe.ini: ten typed characters leave the file alone, the eleventh saves it without Ctrl+S.
#
# Usage: autosave-changes.sh <path of qe>
# Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).

set -u

qe=$(realpath "${1:?usage: autosave-changes.sh <qe>}")
here=$(cd "$(dirname "$0")" && pwd)
needed=(Xvfb xdotool)
source "$here/session.sh"

printf '[AutoSave]\r\nType=Changes\r\nChanges=10\r\n' >"$XDG_CONFIG_HOME/qe.ini"
document="$work/notes.txt"
printf 'first line\nsecond line\n' >"$document"
original=$(cat "$document")

start_display
start_qe "$document"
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
[ "$status" -eq 0 ] || fail "the editor ended with exit code $status"

echo "PASS"
exit 0
