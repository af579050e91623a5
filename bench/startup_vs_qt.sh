#!/usr/bin/env bash
# Start-up to the main window shown: the real program against a bare Qt Widgets window, each
# started RUNS times (default 10) under Xvfb with openbox; prints the median of each and the ratio.
# Beside them, bench/qt_splash_then_window.cpp: Qt alone showing and drawing a splash screen with
# one line of text before its window, the least a start-up like the program's can take.
# The time is taken by bench/time_to_window.cpp: from the start of the process to its window,
# managed by the window manager, being viewable, to a tenth of a millisecond.
# With OTHER_PICTAVO (an earlier build's app/pictavo), that program is started in the same rounds,
# so that a change is measured against what it replaces under the same load. The two take turns
# at starting first: the first program of a round is slower, whichever it is.
#   bench/startup_vs_qt.sh BUILD_DIR [RUNS] [OTHER_PICTAVO]
set -euo pipefail
build="$(cd "$1" && pwd)"
runs="${2:-10}"
other="${3:-}"
source "$(dirname "$0")/../tests/e2e/lib.sh"
start_x 1024x768
export HOME="$E2E_TMP/home" PICTAVO_DRIVES="C=$E2E_TMP/home;Z=/"
mkdir -p "$HOME"
cp "$build/app/pictavo" "$E2E_TMP/pictavo"
[ -z "$other" ] || cp "$other" "$E2E_TMP/pictavo-other"

time_to_window() {  # command, title prefix -> milliseconds until the window is viewable
  "$build/bench/time_to_window" "$2" "$1" 2>/dev/null
}

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

ours=(); bare=(); others=(); splash=()
for round in $(seq "$runs"); do
  [ -z "$other" ] || [ $((round % 2)) = 0 ] || others+=("$(time_to_window "$E2E_TMP/pictavo-other" 'Pictavo   {')")
  ours+=("$(time_to_window "$E2E_TMP/pictavo" 'Pictavo   {')")
  [ -z "$other" ] || [ $((round % 2)) = 1 ] || others+=("$(time_to_window "$E2E_TMP/pictavo-other" 'Pictavo   {')")
  bare+=("$(time_to_window "$build/bench/qt_bare_window" 'Bare Qt window')")
  splash+=("$(time_to_window "$build/bench/qt_splash_then_window" 'Qt splash then window')")
done
o=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${bare[@]}" | median)
echo "pictavo: median ${o} ms to its main window (runs: ${ours[*]})"
echo "bare Qt: median ${b} ms to its window (runs: ${bare[*]})"
awk -v o="$o" -v b="$b" 'BEGIN {printf "ratio: %.2f\n", o / b}'
s=$(printf '%s\n' "${splash[@]}" | median)
echo "Qt splash, then window: median ${s} ms to its window (runs: ${splash[*]})"
awk -v s="$s" -v b="$b" -v o="$o" 'BEGIN {printf "its ratio to the bare window: %.2f; pictavo to it: %.2f\n", s / b, o / s}'
if [ -n "$other" ]; then
  t=$(printf '%s\n' "${others[@]}" | median)
  echo "other pictavo: median ${t} ms to its main window (runs: ${others[*]})"
  awk -v t="$t" -v b="$b" 'BEGIN {printf "other ratio: %.2f\n", t / b}'
fi
