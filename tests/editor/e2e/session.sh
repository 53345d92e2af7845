# Shared by the end-to-end scripts: a private session for the real editor. Source it after
# setting `needed` to the commands the script cannot do without; it skips (exit 77) when one
# is missing. It gives a fresh home and settings, ends what the script started (by process
# id, newest first) and removes its files at exit.
#   start_display      a private X server (DISPLAY set)
#   start_window_manager [ARGS...]   openbox, with ARGS
#   start_qe ARGS...   the editor; sets qe_pid and window (its main window's id)
#   wait_for CMD...    up to about ten seconds for CMD to succeed
#   fail TEXT          reports, shows the logs, exits 1

for tool in "${needed[@]}" xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()

cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        if kill -0 "${pids[i]}" 2>/dev/null; then
            kill "${pids[i]}" 2>/dev/null
            wait "${pids[i]}" 2>/dev/null
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    local log
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log"):"; tail -n 40 "$log"; }
    done
    exit 1
}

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
    KIP_OVERRIDE_FONT_SIZE WAYLAND_DISPLAY QT_IM_MODULE XMODIFIERS
export QT_QPA_PLATFORM=xcb
cd "$work" || fail "cannot enter $work"

start_display() {
    # Xvfb picks a free display itself; one started at the same moment by another test may
    # take the same number first, and then this one gives up: it is started again, up to
    # three times.
    local attempt xvfb
    for attempt in 1 2 3; do
        : >"$work/display"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
            >>"$work/xvfb.log" 2>&1 &
        xvfb=$!
        pids+=("$xvfb")
        known_or_ended() { [ -s "$work/display" ] || ! kill -0 "$xvfb" 2>/dev/null; }
        wait_for known_or_ended
        [ -s "$work/display" ] && kill -0 "$xvfb" 2>/dev/null && break
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    # Ready once a client can talk to it.
    display_answers() { xprop -root _NET_SUPPORTED >/dev/null 2>&1 || xprop -root >/dev/null 2>&1; }
    wait_for display_answers || fail "Xvfb on $DISPLAY does not answer"
}

start_window_manager() {
    # The manager has taken the screen once it owns the window-manager selection. On a busy
    # machine it may give up at its start: it is started again, up to three times.
    managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    local attempt wm
    for attempt in 1 2 3; do
        openbox --sm-disable "$@" >>"$work/openbox.log" 2>&1 &
        wm=$!
        pids+=("$wm")
        running_or_managed() { managed || ! kill -0 "$wm" 2>/dev/null; }
        wait_for running_or_managed
        managed && return 0
        kill "$wm" 2>/dev/null
        wait "$wm" 2>/dev/null
    done
    fail "openbox did not start"
}

start_qe() {
    "$qe" "$@" >"$work/qe.log" 2>&1 &
    qe_pid=$!
    pids+=("$qe_pid")
    window=
    find_window() {
        window=$(xdotool search --all --onlyvisible --pid "$qe_pid" --name '^Text Editor-' \
            2>/dev/null | head -n 1)
        [ -n "$window" ]
    }
    wait_for find_window || fail "the editor's window did not appear"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    sleep 0.3
}
