#!/usr/bin/env bash
# The qe binary from launch to idle, under a private Xvfb display: start to first paint with
# no file, and open to idle of 10 MB and 100 MB files named on the command line. Each case
# runs several times in a fresh process; the figures are medians. Prints one line per figure
# with its goal, and a final "N of M goals met". Never fails.
#
# Usage: bench/launch.sh BUILD-DIR [RUNS]
set -uo pipefail
build=${1:?usage: launch.sh BUILD-DIR [RUNS]}
runs=${2:-5}
qe="$build/editor/qe"
probe="$build/bench/LaunchProbe"
bench="$build/bench/DocumentBench"

if [ ! -x "$qe" ] || [ ! -x "$probe" ] || [ ! -x "$bench" ]; then
  echo "launch: $qe, $probe or $bench is missing: build the bench target first"
  echo "0 of 0 goals met"
  exit 0
fi

work=$(mktemp -d "${QE_BENCH_TMP:-/var/tmp}/qe-launch-XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  [ -n "${QE_BENCH_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# A private display: the server names the first free display number itself.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 1 100); do
  if read -r -t 0.1 -u "$displayfd" display 2>/dev/null && [ -n "$display" ]; then break; fi
done
exec {displayfd}>&-
if [ -z "$display" ]; then
  echo "launch: Xvfb did not start (see $work/xvfb.log)"
  echo "0 of 0 goals met"
  exit 0
fi
export DISPLAY=":$display"

# The program sees none of the user's settings: its own home, with the large-file question
# off (a question would stand between the launch and the text).
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/home/.runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset USER_INI LANG LANGUAGE OSDIR ULSPATH HELP BOOKSHELF KIP_OVERRIDE_FONT_NAME KIP_OVERRIDE_FONT_SIZE
unset QT_QPA_PLATFORM
extra_settings=""
settings() { # word wrap True/False; then the sections of $extra_settings, if set
  printf '[General]\r\nWordWrap=%s\r\nWarnLargeFiles=False\r\n' "$1" >"$XDG_CONFIG_HOME/qe.ini"
  if [ -n "$extra_settings" ]; then cat "$extra_settings" >>"$XDG_CONFIG_HOME/qe.ini"; fi
}

"$bench" --generate "$work/data" >/dev/null

echo "launch: the qe binary under Xvfb $DISPLAY, $runs run(s) per case, watched from outside"
echo "  paint: the first drawing into the window (with a file: after its title names the file);"
echo "  idle: the last use of the processor before 300 ms without any, once it has drawn"

met=0
goals=0
median() { sort -g | awk '{v[NR]=$1} END {if (NR==0) exit; if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
ms() { awk -v s="$1" 'BEGIN {if (s < 0.0995) printf "%.1f ms", s*1000; else if (s < 0.9995) printf "%.0f ms", s*1000; else printf "%.2f s", s}'; }

# line LABEL FIGURE-SECONDS GOAL-SECONDS(or -)
line() {
  local label=$1 value=$2 goal=$3 shown verdict="" goaltext=""
  if [ -z "$value" ]; then shown="no figure"; else shown=$(ms "$value"); fi
  if [ "$goal" != "-" ]; then
    goals=$((goals + 1))
    goaltext="goal <= $(ms "$goal")"
    if [ -n "$value" ] && awk -v v="$value" -v g="$goal" 'BEGIN {exit !(v <= g)}'; then
      verdict="met"; met=$((met + 1))
    else
      verdict="MISSED"
    fi
  fi
  printf '%-68s %-36s %-12s %s\n' "$label" "$shown" "$goaltext" "$verdict"
}

# case TITLE WRAP GOAL-PAINT GOAL-IDLE TIMEOUT [FILE [GOAL-RSS-FACTOR]]
# The peak RSS is the whole process's (the program's own ~30 MB included) over the file's size.
run_case() {
  local title=$1 wrap=$2 goal_paint=$3 goal_idle=$4 timeout=$5 file=${6:-} goal_rss=${7:-}
  settings "$wrap"
  local args=() probe_args=(--timeout "$timeout")
  if [ -n "$file" ]; then
    args=("$work/data/$file")
    probe_args+=(--title "$file")
  fi
  : >"$work/results"
  for _ in $(seq 1 "$runs"); do
    "$probe" "${probe_args[@]}" -- "$qe" "${args[@]}" >>"$work/results" 2>>"$work/probe.log"
  done
  local paint idle rss
  paint=$(awk '$1=="paint" {print $2}' "$work/results" | median)
  idle=$(awk '$1=="idle" {print $2}' "$work/results" | median)
  rss=$(awk '$1=="rss_kb" {print $2}' "$work/results" | sort -g | tail -n 1)
  line "$title: to first paint" "$paint" "$goal_paint"
  if [ -z "$idle" ] && grep -q '^idle_over' "$work/results"; then
    printf '%-68s %s\n' "$title: to idle" "> $(ms "$timeout")"
  else
    line "$title: to idle" "$idle" "$goal_idle"
  fi
  if [ -n "$rss" ]; then
    local size="" factor=""
    [ -n "$file" ] && size=$(stat -c %s "$work/data/$file")
    [ -n "$size" ] && factor=$(awk -v r="$rss" -v s="$size" 'BEGIN {printf " (%.2fx)", r*1024/s}')
    local shown_rss goal_text="" verdict=""
    shown_rss="$(awk -v r="$rss" 'BEGIN {printf "%.0f MB", r/1024}')$factor"
    if [ -n "$goal_rss" ] && [ -n "$size" ]; then
      goals=$((goals + 1))
      goal_text="goal <= ${goal_rss}x"
      if awk -v r="$rss" -v s="$size" -v g="$goal_rss" 'BEGIN {exit !(r*1024 <= g*s)}'; then
        verdict="met"; met=$((met + 1))
      else
        verdict="MISSED"
      fi
    fi
    printf '%-68s %-36s %-12s %s\n' "$title: peak RSS" "$shown_rss" "$goal_text" "$verdict"
  fi
  if [ -z "$paint" ]; then
    local shown
    shown=$(awk '$1=="title_text" {$1=""; print; exit}' "$work/results")
    echo "    (no drawing after the title named the file; the title was:${shown:- unknown})"
  fi
}

# With wrap on the text is wrapped in the background after the first paint: the first paint
# is what the goal holds; idle comes when the wrapping is done.
run_case "qe start-up, no file, wrap on" True 0.1 - 30
run_case "qe open 10 MB LF, wrap on" True - - 30 lf-10.txt
run_case "qe open 10 MB LF, wrap off" False - - 30 lf-10.txt
run_case "qe open 100 MB LF, wrap on" True 0.6 - 10 lf-100.txt 2.0
run_case "qe open 100 MB LF, wrap off" False - 0.6 30 lf-100.txt 2.0

# A qe.ini that also holds 100 MB of other sections, read whole before the first paint.
awk 'BEGIN { for (i = 0; n < 100 * 1048576; i++) { line = sprintf("[Program %d]\r\n\r\nKey=value %d\r\n\r\n", i, i); printf "%s", line; n += length(line) } }' >"$work/data/sections.ini"
extra_settings="$work/data/sections.ini"
run_case "qe start-up, no file, 100 MB qe.ini" True - - 30
extra_settings=""

echo "$met of $goals goals met"
