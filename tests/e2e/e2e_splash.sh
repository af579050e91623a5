#!/usr/bin/env bash
# The splash screen shows while the program starts, and goes about half a second after the main
# window first shows.
source "$(dirname "$0")/lib.sh"
program="$1"
start_x 1024x768
start_program "$program"

now_ms() { date +%s%3N; }

poll "$E2E_TIMEOUT" splash_visible || fail "the splash screen never showed"
screenshot splash >/dev/null

main="$(wait_window '^Pictavo   \{')" || fail "no main window"
shown="$(now_ms)"
while splash_visible; do
  [ $(( $(now_ms) - shown )) -lt 10000 ] || fail "the splash screen stayed"
  sleep 0.02
done
gone=$(( $(now_ms) - shown ))
echo "splash gone ${gone} ms after the main window showed"
# Half a second, with room for a slow machine; a splash screen that waits for anything but its
# timer goes much later or never.
[ "$gone" -lt 4000 ] || fail "the splash screen went only after ${gone} ms"

[ "$(click_exit "$main")" = 0 ] || fail "exit code"
echo "e2e splash: passed"
