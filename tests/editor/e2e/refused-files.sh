#!/bin/bash
# The real editor under a private X server with a window manager, started on files it must
# refuse: a file too large for its editing control (sparse, so it takes no room) and a named
# pipe without a writer. Each time the window comes up at once with the "Open File" error
# box, the document is untitled after it, the file is left as it was, and the editor closes
# normally.
#
# Usage: refused-files.sh <path of qe>
# Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).

set -u

qe=$(realpath "${1:?usage: refused-files.sh <qe>}")
here=$(cd "$(dirname "$0")" && pwd)
needed=(Xvfb xdotool openbox xprop)
source "$here/session.sh"

start_display
start_window_manager

# found := the visible window of the editor titled exactly $1 (a search by name also finds
# windows that merely hold one of that name).
found=
find_titled() {
    found=
    local w
    for w in $(xdotool search --onlyvisible --pid "$qe_pid" --name "." 2>/dev/null); do
        if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ]; then
            found=$w
            return 0
        fi
    done
    return 1
}
box=
find_box() { find_titled "Open File" && box=$found; }
# The box takes keys once it is ready for them: Return again until it has gone.
answer_box() {
    local tries=0
    while find_box; do
        tries=$((tries + 1))
        [ "$tries" -ge 20 ] && return 1
        xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
        sleep 0.3
        xdotool key --clearmodifiers Return
        sleep 0.3
    done
}
untitled() { find_titled "Text Editor-(Untitled)" && window=$found; }
ended() { ! kill -0 "$qe_pid" 2>/dev/null; }

# Starts the editor on the file, expects the box, answers it and closes the editor.
refused() {
    local file=$1
    # Not start_qe: the box comes up over the main window at once, and a window manager
    # does not activate a window that a modal box stands over.
    "$qe" "$file" >"$work/qe.log" 2>&1 &
    qe_pid=$!
    pids+=("$qe_pid")
    wait_for find_box || fail "no 'Open File' box for $file"
    answer_box || fail "Return did not close the box for $file"
    wait_for untitled || fail "no untitled document after the box for $file"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    sleep 0.3
    xdotool key --clearmodifiers alt+F4
    wait_for ended || fail "Alt+F4 did not end the editor after $file"
    wait "$qe_pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "the editor ended with exit code $status after $file"
}

huge="$work/huge.txt"
printf 'the start of a long file\n' >"$huge"
if truncate -s 2500000000 "$huge" 2>/dev/null; then
    before=$(stat -c '%s %b %Y' "$huge")
    refused "$huge"
    [ "$(stat -c '%s %b %Y' "$huge")" = "$before" ] || fail "the huge file was changed"
else
    echo "note: no sparse file of 2.5 GB here; that case is left out"
fi

pipe="$work/pipe"
mkfifo "$pipe" || fail "cannot make a named pipe"
refused "$pipe"
[ -p "$pipe" ] || fail "the pipe is gone"

echo "PASS"
exit 0
