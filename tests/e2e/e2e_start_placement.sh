#!/usr/bin/env bash
# Starts as the user sees them: no window shows, even for a frame, anywhere but where it stays
# (a copy of the main window once flashed in the screen's corner over the splash screen), and the
# splash screen shows its picture, never a black or empty rectangle, for as long as it is on the
# screen. Three starts at depth 24, three at depth 8 with a scale factor of 2, where the flash
# was seen.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/geometry_lib.sh"
program="$(realpath "$1")" pictures="$(realpath "$2")"
watcher="$(dirname "$pictures")/watch_maps"

# Fails unless the rectangle X Y W H of the screen shows the splash picture: many colours, and
# most of them not black.
expect_splash_drawn() {
  local shot="$1" x="$2" y="$3" w="$4" h="$5" colours commonest
  colours="$(/usr/bin/convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -unique-colors -format '%w' info:)"
  commonest="$(/usr/bin/convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 -format %c histogram:info: |
    sort -rn | head -n 1 | sed 's/.*(\([0-9]*,[0-9]*,[0-9]*\)).*/\1/')"
  ((colours >= 8)) && [ "$commonest" != 0,0,0 ] ||
    fail "depth $E2E_DEPTH, scale ${QT_SCALE_FACTOR}: the splash screen shows $colours colours, most of them $commonest ($shot)"
}

check_starts() {
  export E2E_DEPTH="$1" QT_SCALE_FACTOR="$2"
  start_x "$3"
  mkdir -p "$E2E_TMP/home/PICTURES"
  "$pictures" "$E2E_TMP/home/PICTURES"
  local run watching splash x y w h shots
  for run in 1 2 3; do
    "$watcher" >"$E2E_TMP/maps" 2>&1 &
    watching=$!
    E2E_PIDS+=("$watching")
    poll "$E2E_TIMEOUT" grep -qs '^ready' "$E2E_TMP/maps" || fail "the window watcher did not start: $(cat "$E2E_TMP/maps")"
    start_program "$program"
    poll "$E2E_TIMEOUT" splash_visible || fail "depth $1: no splash screen"
    splash="$(splash_windows | head -n 1)"
    read -r x y w h < <(client_area "$splash")
    shots=0
    # From the screen: ImageMagick waits for ever on a window that goes while it reads it.
    while splash_visible; do
      screenshot "start-$1-$run-$shots" >/dev/null
      splash_visible || break
      expect_splash_drawn "$E2E_ARTIFACTS/start-$1-$run-$shots.png" "$x" "$y" "$w" "$h"
      shots=$((shots + 1))
    done
    wait_main_window
    [ "$(click_exit "$main")" = 0 ] || fail "depth $1, start $run: Exit did not end the program with 0"
    kill "$watching"
    ! grep -q '^move' "$E2E_TMP/maps" ||
      fail "depth $1, scale $2, start $run: a window moved or changed its size after it showed: $(grep -v ready "$E2E_TMP/maps")"
    rm -rf "$E2E_TMP/program"
  done
}

(check_starts 24 1 1024x768)
(check_starts 8 2 2048x1536)
echo "e2e start placement: passed"
