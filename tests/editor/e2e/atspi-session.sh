# Sourced by the scripts that read the editor through AT-SPI: skips (exit 77) without the
# AT-SPI registry or its Python bindings, runs the script again inside a session bus of its
# own, then sources session.sh (extra_needed: further commands the script needs). Gives
# `reader` (atspi-read.py with its checks) and start_accessibility_bus.

if [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
    echo "SKIP: the AT-SPI bus launcher is not installed (at-spi2-core)"
    exit 77
fi
if ! /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
    echo "SKIP: python3-gi with the Atspi typelib is not installed"
    exit 77
fi
if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "SKIP: dbus-run-session is not installed"
    exit 77
fi
if [ -z "${QE_SESSION_BUS:-}" ]; then
    QE_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

needed=(Xvfb xdotool xprop openbox dbus-send ${extra_needed[@]+"${extra_needed[@]}"})
source "$here/session.sh"

reader() { /usr/bin/python3 "$here/atspi-read.py" "$@"; }

# The AT-SPI bus of this session, started here and not by activation (an activated one
# would race with it); ready once it owns its name and a client can read the desktop.
start_accessibility_bus() {
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
    pids+=($!)
    bus_owned() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
    }
    wait_for bus_owned || fail "the AT-SPI bus did not start"
    desktop_readable() { reader >/dev/null 2>&1; }
    wait_for desktop_readable || fail "the AT-SPI registry did not start"
}
