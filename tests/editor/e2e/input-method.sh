#!/bin/bash
# Keys with an input method: the real `qe` under a private X server with a window manager and
# ibus with its Hangul engine. Typing reaches the document (Hangul composed by the engine),
# and Alt+letter opens its menu and Ctrl+F the Find dialog, without putting a letter into
# the text, with the engine in Hangul mode, in Latin mode, and without an input method.
#
# Usage: input-method.sh <path of qe>
# Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).

set -u

qe=$(realpath "${1:?usage: input-method.sh <qe>}")
here=$(cd "$(dirname "$0")" && pwd)
extra_needed=(ibus-daemon ibus)
source "$here/atspi-session.sh"
if [ ! -e /usr/share/ibus/component/hangul.xml ]; then
    echo "SKIP: the ibus Hangul engine is not installed (ibus-hangul)"
    exit 77
fi

start_display
start_window_manager
start_accessibility_bus
ibus-daemon --xim --panel=disable --emoji-extension=disable >"$work/ibus.log" 2>&1 &
pids+=($!)
engine_set() { ibus engine hangul >/dev/null 2>&1 && [ "$(ibus engine 2>/dev/null)" = hangul ]; }
wait_for engine_set || fail "ibus did not take the Hangul engine"

# One run of the editor: type, then the menu key and the shortcut.
#   $1  the input method module, or "" for none
#   $2  keys that switch the engine's mode before typing, or ""
#   $3  what is typed; $4  what the document then holds
run_case() {
    local module=$1 mode=$2 typed=$3 expected=$4
    if [ -n "$module" ]; then export QT_IM_MODULE=$module; else unset QT_IM_MODULE; fi
    start_qe
    [ -n "$mode" ] && xdotool key --clearmodifiers "$mode" && sleep 0.3
    xdotool type --delay 80 "$typed"
    # A syllable being composed is shown, not yet in the text: the next key that is no
    # letter (Right, at the end of the text) commits it.
    [ -n "$mode" ] && xdotool key Right
    typed_in() { reader content "$expected" >/dev/null; }
    wait_for typed_in || fail "[$module $mode] typing: $(reader content "$expected")"
    xdotool key alt+e
    menu_open() { reader menu Edit >/dev/null; }
    wait_for menu_open || fail "[$module $mode] Alt+E did not open the Edit menu: $(reader menu Edit)"
    reader content "$expected" || fail "[$module $mode] Alt+E changed the text"
    xdotool key Escape
    sleep 0.2
    xdotool key Escape
    xdotool key ctrl+f
    find_open() { reader dialog 'Find Text' >/dev/null; }
    wait_for find_open || fail "[$module $mode] Ctrl+F did not open the Find dialog"
    reader content "$expected" || fail "[$module $mode] Ctrl+F changed the text"
    kill "$qe_pid" 2>/dev/null
    wait "$qe_pid" 2>/dev/null
}

# The engine keeps its mode between windows: Shift+Space switches to Hangul, then back.
run_case ibus shift+space gks $'\xed\x95\x9c'
run_case ibus shift+space xy xy
run_case "" "" xy xy

echo "PASS"
exit 0
