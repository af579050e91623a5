#!/usr/bin/env bash
# The splash screen shows while the program starts, and goes about half a second after the main
# window first shows.
source "$(dirname "$0")/lib.sh"
program="$1"
start_x 1024x768
start_program "$program"

now_ms() { date +%s%3N; }
splash_visible() {
  local id
  for id in $(xdotool search --onlyvisible --class pictavo 2>/dev/null); do
    [ "$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')" = "420x319" ] && return 0
  done
  return 1
}

seen=""
for _ in $(seq 400); do
  if splash_visible; then seen=yes; break; fi
  sleep 0.02
done
[ -n "$seen" ] || fail "the splash screen never showed"
screenshot splash >/dev/null

main="$(wait_window '^Pictavo   \{')" || fail "no main window"
shown="$(now_ms)"
while splash_visible; do
  [ $(( $(now_ms) - shown )) -lt 5000 ] || fail "the splash screen stayed"
  sleep 0.02
done
gone=$(( $(now_ms) - shown ))
echo "splash gone ${gone} ms after the main window showed"
[ "$gone" -lt 2000 ] || fail "the splash screen went only after ${gone} ms"

click_at "$main" $((7 + 486 + 35)) $((7 + 276 + 19))
[ "$(wait_exit 10)" = 0 ] || fail "exit code"
echo "e2e splash: passed"
