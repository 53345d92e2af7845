#!/bin/bash
# The main window keeps its place and size across restarts under a real window manager
# (openbox): started and closed three times it comes back where it was and qe.ini's [MainForm]
# stays the same; moved and sized by the user it comes back exactly there; maximised it comes
# back maximised, restarts keep [MainForm], and restored it returns to the saved rectangle. A box
# shown at start-up opens centred over the main window where the window manager put it.
#
# Usage: window-placement.sh <path of the qe executable>
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb, openbox, xdotool or xprop).

set -u

qe=$(realpath "${1:?usage: window-placement.sh <qe>}")
here=$(cd "$(dirname "$0")" && pwd)
needed=(Xvfb openbox xdotool xprop xwininfo)
source "$here/session.sh"
start_display
# openbox as configured by default, with one key that maximises and restores the active window
# as its title bar's button does.
cat >"$work/openbox-rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="C-A-m"><action name="ToggleMaximize"/></keybind>
  </keyboard>
</openbox_config>
EOF
start_window_manager --config-file "$work/openbox-rc.xml"

ini="$XDG_CONFIG_HOME/qe.ini"
screen_height=768

# The [MainForm] section of qe.ini, one key a line.
placement() { sed -n '/^\[MainForm\]/,/^\[/p' "$ini" | tr -d '\r' | grep '='; }
key() { placement | sed -n "s/^$1=//p"; }

# The client area as the X server has it: left top width height.
client_geometry() {
    xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
             /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}
# The window manager's decoration: left right top bottom.
frame_extents() { xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ','; }
maximised() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
normal() { ! maximised; }

# The centre of a window's frame: x y.
frame_centre() {
    local x y w h l r t b
    read -r x y w h <<<"$(client_geometry)"
    read -r l r t b <<<"$(frame_extents)"
    echo "$(((x - l) + (w + l + r) / 2)) $(((y - t) + (h + t + b) / 2))"
}

# The frame on the screen as qe.ini writes it: X, Y from the bottom, Width, Height.
frame_on_screen() {
    local x y w h l r t b
    read -r x y w h <<<"$(client_geometry)"
    read -r l r t b <<<"$(frame_extents)"
    local height=$((h + t + b))
    echo "X=$((x - l)) Y=$((screen_height - (y - t) - height)) Width=$((w + l + r)) Height=$height"
}

# The window is framed and stays where it is for a moment: the editor has placed it.
last_geometry=
settled() {
    [ -n "$(frame_extents)" ] || return 1
    local now
    now="$(client_geometry) $(frame_extents) $(xprop -id "$window" _NET_WM_STATE)"
    if [ "$now" = "$last_geometry" ]; then
        return 0
    fi
    last_geometry=$now
    sleep 0.2
    return 1
}

start() {
    start_qe "$@"
    last_geometry=
    wait_for settled || fail "the window did not settle: $(client_geometry)"
}

close() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool key --clearmodifiers alt+F4
    ended() { ! kill -0 "$qe_pid" 2>/dev/null; }
    wait_for ended || fail "Alt+F4 did not end the editor"
    wait "$qe_pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "the editor ended with exit code $status"
    [ -s "$ini" ] || fail "no settings were written at the close"
}

# The window manager's maximise key, then the window in the state asked for, settled.
toggle_maximised() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool key --clearmodifiers ctrl+alt+m
    wait_for "$1" || fail "the window manager did not $2 the window"
    last_geometry=
    wait_for settled || fail "the window did not settle"
}

# 1. Start and close three times: the same place each time, and that place is the one saved.
start
close
first=$(placement)
for round in 2 3; do
    start
    [ "$(frame_on_screen)" = "X=$(key X) Y=$(key Y) Width=$(key Width) Height=$(key Height)" ] ||
        fail "start $round: the window is at $(frame_on_screen), qe.ini says $(placement | tr '\n' ' ')"
    close
    [ "$(placement)" = "$first" ] ||
        fail "start $round changed [MainForm]: $(echo "$first" | tr '\n' ' ') -> $(placement | tr '\n' ' ')"
done
[ "$(key Maximised)" = False ] || fail "a normal window was saved maximised"

# 2. Moved and sized by the user (through the window manager): it comes back exactly there.
start
xdotool windowmove "$window" 100 50
xdotool windowsize "$window" 500 400
moved() { [ "$(client_geometry)" = "100 50 500 400" ]; }
wait_for moved || fail "the window manager did not move the window: $(client_geometry)"
last_geometry=
wait_for settled || fail "the moved window did not settle"
user=$(frame_on_screen)
close
[ "X=$(key X) Y=$(key Y) Width=$(key Width) Height=$(key Height)" = "$user" ] ||
    fail "the moved window was saved as $(placement | tr '\n' ' '), not $user"
moved_placement=$(placement)
start
[ "$(client_geometry)" = "100 50 500 400" ] ||
    fail "the moved window came back at $(client_geometry), not at 100 50 500 400"
close
[ "$(placement)" = "$moved_placement" ] || fail "a restart changed the moved window's placement"

# 3. Maximised: saved maximised with its normal rectangle, back maximised at every start with
#    [MainForm] unchanged, and restored to the saved rectangle.
start
toggle_maximised maximised maximise
close
[ "$(key Maximised)" = True ] || fail "the maximised window was not saved maximised"
[ "$(placement | grep -v Maximised)" = "$(echo "$moved_placement" | grep -v Maximised)" ] ||
    fail "maximising changed the saved rectangle: $(placement | tr '\n' ' ')"
maximised_placement=$(placement)
for round in 1 2 3; do
    start
    maximised || fail "start $round: the window did not come back maximised"
    close
    [ "$(placement)" = "$maximised_placement" ] ||
        fail "maximised start $round changed [MainForm]: $(placement | tr '\n' ' ')"
done
start
toggle_maximised normal restore
[ "$(client_geometry)" = "100 50 500 400" ] ||
    fail "the restored window is at $(client_geometry), not at the saved 100 50 500 400"
close
[ "$(placement)" = "$moved_placement" ] ||
    fail "the restored window was saved as $(placement | tr '\n' ' ')"

# 4. A box at start-up (the open error for a file in a directory that does not exist) opens
#    centred over the main window at its saved place, not where the window first appeared.
start /no/such/directory/notes.txt
main=$window
box=
find_box() {
    box=$(xdotool search --all --onlyvisible --pid "$qe_pid" --name '^Open File$' 2>/dev/null |
        head -n 1)
    [ -n "$box" ]
}
wait_for find_box || fail "the open error box did not appear"
[ "$(client_geometry)" = "100 50 500 400" ] ||
    fail "behind the box the main window is at $(client_geometry), not at 100 50 500 400"
read -r main_x main_y <<<"$(frame_centre)"
window=$box
box_centred() {
    settled || return 1
    read -r box_x box_y <<<"$(frame_centre)"
    [ $((box_x - main_x)) -le 1 ] && [ $((main_x - box_x)) -le 1 ] &&
        [ $((box_y - main_y)) -le 1 ] && [ $((main_y - box_y)) -le 1 ]
}
last_geometry=
wait_for box_centred ||
    fail "the box is centred at $(frame_centre), the main window at $main_x $main_y"
xdotool windowactivate --sync "$box" >/dev/null 2>&1
xdotool key --clearmodifiers Escape
gone() { ! xwininfo -id "$box" 2>/dev/null | grep -q IsViewable; }
wait_for gone || fail "Esc did not close the box"
window=$main
close

echo "PASS"
exit 0
