#!/bin/bash
# The real editor under a virtual X server, started on files it must refuse: a file too
# large for its editing control (sparse, so it takes no room) and a named pipe without a
# writer. Each time the window comes up at once with the "Open File" error box, the
# document is untitled, the file is left as it was, and the editor closes normally.
#
# Usage: refused-files.sh <path of the qe executable>
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).

set -u

qe=${1:?usage: refused-files.sh <qe>}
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

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset USER_INI LANG LC_ALL OSDIR ULSPATH HELP BOOKSHELF KIP_OVERRIDE_FONT_NAME \
    KIP_OVERRIDE_FONT_SIZE QT_QPA_PLATFORM WAYLAND_DISPLAY
cd "$work" || fail "cannot enter $work"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() { [ -s "$work/display" ]; }
wait_for display_known || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

box=
# The window titled exactly "Open File" (a search by name also finds windows that merely
# hold one of that name).
find_box() {
    box=
    local w
    for w in $(xdotool search --onlyvisible --pid "$qe_pid" --name '^Open File$' 2>/dev/null); do
        if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Open File" ]; then
            box=$w
            return 0
        fi
    done
    return 1
}
window=
find_untitled() {
    window=$(xdotool search --onlyvisible --pid "$qe_pid" --name '^Text Editor-\(Untitled\)$' \
        2>/dev/null | head -n 1)
    [ -n "$window" ]
}
no_box() { ! find_box; }
# The box takes keys only once it is ready for them: Return again until it has gone.
answer_box() {
    local tries=0
    while find_box; do
        tries=$((tries + 1))
        [ "$tries" -ge 20 ] && return 1
        xdotool windowfocus --sync "$box" 2>/dev/null
        sleep 0.3
        xdotool key --clearmodifiers Return
        sleep 0.3
    done
}
ended() { ! kill -0 "$qe_pid" 2>/dev/null; }

# Starts the editor on the file, expects the box, answers it and closes the editor.
refused() {
    local file=$1
    QT_QPA_PLATFORM=xcb "$qe" "$file" >"$work/qe.log" 2>&1 &
    qe_pid=$!
    wait_for find_box || fail "no 'Open File' box for $file"
    answer_box || fail "Return did not close the box for $file"
    wait_for find_untitled || fail "no untitled document after the box for $file"
    # Without a window manager nothing gives the window the keyboard back: a click into
    # the editing control does, as it would for a user.
    xdotool windowfocus --sync "$window" 2>/dev/null
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    sleep 0.5
    xdotool key --clearmodifiers alt+F4
    wait_for ended || fail "Alt+F4 did not end the editor after $file"
    wait "$qe_pid"
    local status=$?
    qe_pid=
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
