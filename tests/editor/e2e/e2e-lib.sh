# Shared by the end-to-end tests (sourced): a private home and configuration, a virtual X
# server on a free display, a window manager where the test wants one, and the clean-up of
# what the test started, by process id only.
#
# A test sets `qe` and calls e2e_require with the tools it needs, then e2e_start_display.

work=$(mktemp -d)
qe="$(cd "$(dirname "$qe")" && pwd)/$(basename "$qe")"
started_pids=()
qe_pid=

# Ends what this test started, newest first, by its process id.
e2e_cleanup() {
    local pid i
    if [ -n "$qe_pid" ] && kill -0 "$qe_pid" 2>/dev/null; then
        kill "$qe_pid" 2>/dev/null
        wait "$qe_pid" 2>/dev/null
    fi
    for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
        pid=${started_pids[$i]}
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    rm -rf "$work"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [ -s "$work/qe.log" ]; then
        echo "--- output of qe:"
        cat "$work/qe.log"
    fi
    exit 1
}

# Skips the test (exit code 77) when a tool is not installed.
e2e_require() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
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

# No user's files: a home and configuration of its own, no language or settings from outside.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset USER_INI LANG LC_ALL OSDIR ULSPATH HELP BOOKSHELF KIP_OVERRIDE_FONT_NAME \
    KIP_OVERRIDE_FONT_SIZE QT_QPA_PLATFORM WAYLAND_DISPLAY
cd "$work" || fail "cannot enter $work"

# A display that is free: the server picks it and writes its number.
e2e_start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    started_pids+=($!)
    display_known() { [ -s "$work/display" ]; }
    wait_for display_known || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
}

# Starts openbox with the given configuration file and waits until it manages the screen.
e2e_start_window_manager() {
    openbox --sm-disable --config-file "$1" >"$work/openbox.log" 2>&1 &
    started_pids+=($!)
    manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for manager_runs || fail "openbox did not start: $(cat "$work/openbox.log")"
}

# Starts the editor with the given arguments; its output goes to qe.log.
e2e_start_qe() {
    QT_QPA_PLATFORM=xcb "$qe" "$@" >"$work/qe.log" 2>&1 &
    qe_pid=$!
}

# Sets `window` to the editor's visible main window; false while there is none.
find_window() {
    window=$(xdotool search --all --onlyvisible --pid "$qe_pid" --name '^Text Editor-' 2>/dev/null |
        head -n 1)
    [ -n "$window" ]
}

# Waits for the editor to end by itself and checks its exit code.
e2e_wait_qe_end() {
    ended() { ! kill -0 "$qe_pid" 2>/dev/null; }
    wait_for ended || fail "$1 did not end the editor"
    wait "$qe_pid"
    local status=$?
    qe_pid=
    [ "$status" -eq 0 ] || fail "the editor ended with exit code $status"
}
