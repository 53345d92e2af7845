#!/bin/bash
# The editor as an assistive tool meets it: a private X server with a window manager, a
# session bus and the AT-SPI registry. First the in-process accessibility tests run there (the
# offscreen platform has no accessibility bridge, so their event cases skip elsewhere); then
# the real `qe` is read through AT-SPI: the frame and its name, window-relative positions, the
# text control's name and caret events while typing, the status panels, a dialog's role; behind
# a box at start-up the cursor panel already shows the cursor's place (or nothing while lines
# wrap), never the designed placeholder: while the file named on the command line is loaded, it
# is empty.
#
# Usage: accessibility.sh <path of qe> <path of editor_tests>
# Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).

set -u

qe=$(realpath "${1:?usage: accessibility.sh <qe> <editor_tests>}")
editor_tests=$(realpath "${2:?usage: accessibility.sh <qe> <editor_tests>}")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/atspi-session.sh"
start_display
start_window_manager
start_accessibility_bus

# The in-process tests, on a platform with an accessibility bridge: none may skip here.
"$editor_tests" --gtest_filter='Accessibility*.*' >"$work/tests.log" 2>&1 ||
    fail "the in-process accessibility tests failed"
if grep -q '\[  SKIPPED \]' "$work/tests.log"; then
    fail "the in-process accessibility tests skipped: $(grep -m1 -A1 SKIPPED "$work/tests.log")"
fi
grep -q '\[  PASSED  \]' "$work/tests.log" || fail "the in-process tests ran nothing"

start_qe
frame_known() { reader window 'Text Editor-(Untitled)' >/dev/null; }
wait_for frame_known || true
reader window 'Text Editor-(Untitled)' text Text status 'New file' ||
    fail "the window read through AT-SPI"

# Caret events while typing: the reader listens, then the keys come.
reader listen 3 caret 2 >"$work/caret.out" 2>&1 &
reader_pid=$!
pids+=("$reader_pid")
listening() { grep -q listening "$work/caret.out"; }
wait_for listening || fail "the reader did not start: $(cat "$work/caret.out")"
xdotool type --delay 60 'ab'
wait "$reader_pid" || fail "caret: $(grep FAIL "$work/caret.out")"

xdotool key --clearmodifiers ctrl+f
find_dialog() { reader dialog 'Find Text' >/dev/null; }
wait_for find_dialog || fail "the Find dialog does not read as a dialog: $(reader dialog 'Find Text')"

# Behind a box at start-up: the open error of a file in a missing directory, the usage box of a
# second name. Each row: word wrap, the command line, the box's title, the cursor panel.
while IFS='|' read -r wrap words title panel; do
    kill "$qe_pid" 2>/dev/null
    wait "$qe_pid" 2>/dev/null
    printf '[General]\r\nWordWrap=%s\r\n' "$wrap" >"$XDG_CONFIG_HOME/qe.ini"
    read -r -a argv <<<"$words"
    start_qe "${argv[@]}"
    box_up() { reader dialog "$title" >/dev/null; }
    wait_for box_up || fail "qe $words: no box titled $title: $(reader dialog "$title")"
    reader panel "2:$panel" || fail "qe $words with WordWrap=$wrap: the cursor panel behind the box"
done <<'EOF'
False|/no/such/directory/notes.txt|Open File|
True|/no/such/directory/notes.txt|Open File|
False|one two|Usage|1: 1
EOF

echo "PASS"
exit 0
