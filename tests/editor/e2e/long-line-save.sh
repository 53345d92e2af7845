#!/bin/bash
# The real editor under a virtual X server with a file of 10 MB on one line (a minified file):
# it opens the file, takes text typed at its start, further in and at its end, saves with
# Ctrl+S and quits with Alt+F4; the file then holds exactly the old bytes with the typed ones
# in place.
#
# Usage: long-line-save.sh <path of the qe executable>
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).

set -u

qe=$(realpath "${1:?usage: long-line-save.sh <qe>}")
here=$(cd "$(dirname "$0")" && pwd)
needed=(Xvfb xdotool)
source "$here/session.sh"

# The large-file question stays away.
printf '[General]\nWarnLargeFiles=False\n' >"$XDG_CONFIG_HOME/qe.ini"
document="$work/oneline.json"
yes '{"k":12345,"v":"abc"},' | tr -d '\n' | head -c 10485760 >"$document"
cp "$document" "$work/original.json"

start_display
start_qe "$document"
[ "$(xdotool getwindowname "$window")" = "Text Editor-$document" ] ||
    fail "unexpected title: $(xdotool getwindowname "$window")"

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
[ "$status" -eq 0 ] || fail "the editor ended with exit code $status"

# With word wrap on, End goes to the end of the first display line: Z lands where that line
# ends, which only the editor knows; everything else must be the old bytes exactly.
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
