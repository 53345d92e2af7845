#!/bin/bash
# The real editor under a private X server with a window manager: a click on the web link
# of Help > Product Information starts the browser named in the user profile (a fake that
# writes down how it was started), in the browser's own directory; the editor's current
# directory stays, and the browser outlives the editor.
#
# Usage: browser-link.sh <path of qe>
# Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).

set -u

qe=$(realpath "${1:?usage: browser-link.sh <qe>}")
here=$(cd "$(dirname "$0")" && pwd)
needed=(Xvfb xdotool openbox xprop xwininfo)
source "$here/session.sh"

mkdir -p "$work/browser"
fake="$work/browser/fake-browser"
log="$work/browser.txt"
release="$work/release.fifo"
mkfifo "$release"
cat >"$fake" <<FAKE
#!/bin/sh
printf '%s\n%s\n%s\n' "\$\$" "\$(pwd -P)" "\$1" >"$log.part"
mv "$log.part" "$log"
cat "$release" >/dev/null
FAKE
chmod 755 "$fake"
printf '[WPURLDEFAULTSETTINGS]\r\nDefaultBrowserExe=%s\r\n' "$fake" \
    >"$XDG_CONFIG_HOME/user-profile.ini"

start_display
start_window_manager
start_qe

# Help > Product Information, by its mnemonics.
xdotool key --clearmodifiers alt+h
sleep 0.3
xdotool key --clearmodifiers p
dialog=
find_dialog() {
    dialog=$(xdotool search --all --onlyvisible --pid "$qe_pid" --name '^Product Information$' \
        2>/dev/null | head -n 1)
    [ -n "$dialog" ]
}
wait_for find_dialog || fail "the product information dialog did not appear"

# The window manager places the dialog after it is shown: aim once it has come to rest.
geometry=
settled() {
    local now
    now=$(xdotool getwindowgeometry --shell "$dialog" 2>/dev/null)
    [ -n "$now" ] && [ "$now" = "$geometry" ] && return 0
    geometry=$now
    sleep 0.2
    return 1
}
wait_for settled || fail "the product information dialog did not come to rest"

# The web link lies 60..286 across and 33..51 down in the designed 295 x 176 client area;
# the dialog may have been scaled to its font.
eval "$geometry"
# xdotool's position of a framed window counts the title bar once more; the X server's own
# answer gives the client area's corner.
X=$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ {print $4}')
Y=$(xwininfo -id "$dialog" | awk '/Absolute upper-left Y/ {print $4}')
x=$((100 * WIDTH / 295))
y=$((42 * HEIGHT / 176))
xdotool mousemove "$((X + x))" "$((Y + y))"
sleep 0.3
xdotool click 1

browser_started() { [ -s "$log" ]; }
wait_for browser_started || fail "the link did not start the browser"
browser_pid=$(sed -n 1p "$log")
pids+=("$browser_pid")
[ "$(sed -n 2p "$log")" = "$work/browser" ] ||
    fail "the browser ran in $(sed -n 2p "$log"), not in its own directory"
[ "$(sed -n 3p "$log")" = "http://qe.example.org" ] ||
    fail "the browser was given $(sed -n 3p "$log")"
[ "$(readlink "/proc/$qe_pid/cwd")" = "$work" ] ||
    fail "the editor's current directory changed to $(readlink "/proc/$qe_pid/cwd")"

# The dialog is still open; close it and the editor.
find_dialog || fail "the dialog closed after the click"
xdotool key --window "$dialog" --clearmodifiers Escape
sleep 0.3
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --clearmodifiers alt+F4
ended() { ! kill -0 "$qe_pid" 2>/dev/null; }
wait_for ended || fail "Alt+F4 did not end the editor"
kill -0 "$browser_pid" 2>/dev/null || fail "the browser ended with the editor"

# Let the browser go.
echo done >"$release"
browser_ended() { ! kill -0 "$browser_pid" 2>/dev/null; }
wait_for browser_ended || fail "the browser did not end when let go"

echo "PASS"
exit 0
