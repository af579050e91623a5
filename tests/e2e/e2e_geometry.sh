#!/usr/bin/env bash
# Every form under a window manager at depths 24 and 16: the client area the description gives,
# centred with its frame (the splash without one), the enlarged view's frame covering the screen,
# the about box's lowest line drawn whole, the focus on the main window's first tab stop. Then
# leaving: Escape hides the view, the window manager's close request ends the program with 0
# and leaves the settings file as it was. At depth 8 the program says it cannot draw and ends.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/geometry_lib.sh"
program="$(realpath "$1")" pictures="$(realpath "$2")"

check_depth() {
  export E2E_DEPTH="$1"
  start_x 1024x768
  mkdir -p "$E2E_TMP/home/PICTURES"
  "$pictures" "$E2E_TMP/home/PICTURES"
  start_program "$program"
  local splash="" id
  for _ in $(seq 400); do
    for id in $(xdotool search --onlyvisible --class pictavo 2>/dev/null); do
      [ "$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')" = "420x319" ] && splash="$id"
    done
    [ -n "$splash" ] && break
    sleep 0.02
  done
  [ -n "$splash" ] || fail "depth $1: no splash screen"
  expect_centred "splash at depth $1" "$splash" 420 319
  screenshot "splash-$1" "$splash" >/dev/null
  main="$(wait_window '^Pictavo   \{')" || fail "depth $1: no main window"
  sleep 1
  expect_centred "main window at depth $1" "$main" 618 335
  screenshot "main-$1" "$main" >/dev/null
  # The focus is in the filter box, not on Exit: a Space opens the box's list and leaves the
  # program running.
  xdotool key space; sleep 0.3; xdotool key Escape; sleep 0.3
  [ ! -s "$E2E_TMP/exit-code" ] || fail "depth $1: a Space on the first showing ended the program"

  click_at "$main" $((7 + 345 + 29)) $((7 + 286 + 9))
  local about
  about="$(wait_window '^About\.\.\.$' 5)" || fail "depth $1: no about box"
  sleep 0.5
  expect_centred "about box at depth $1" "$about" 418 289
  local shot
  shot="$(screenshot "about-$1" "$about")"
  # "Colors:" (292, 257, 41 x 16) in white: its glyphs reach down to row 268 and below.
  has_colour "$shot" 292 268 41 5 255,255,255 || fail "depth $1: the foot of the about box's \"Colors:\" is not drawn"
  has_colour "$shot" 107 257 7 16 255,255,0 || fail "depth $1: no depth figure"
  xdotool key Return
  wait_no_window '^About\.\.\.$' 5 || fail "depth $1: the about box stayed"

  click_at "$main" $((7 + 59 + 15)) $((7 + 286 + 13))
  local dialog
  dialog="$(wait_window '^Configuration$' 5)" || fail "depth $1: no configuration dialog"
  sleep 0.5
  expect_centred "configuration dialog at depth $1" "$dialog" 247 229
  screenshot "configuration-$1" "$dialog" >/dev/null
  xdotool key Escape
  wait_no_window '^Configuration$' 5 || fail "depth $1: the dialog stayed"

  # The bitmap (C:\PICTURES\bird.bmp), then the enlarged view.
  double_click_at "$main" $((7 + 309 + 40)) $((7 + 98 + 2 + 16 + 8))
  click_at "$main" $((7 + 450 + 40)) $((7 + 98 + 2 + 8))
  [ "$(window_title "$main")" = "bird.bmp 640 x 480" ] || fail "depth $1: no bitmap chosen: '$(window_title "$main")'"
  click_at "$main" $((24 + 130)) $((18 + 130))
  sleep 0.5
  local view
  view="$(xdotool search --onlyvisible --name '^bird\.bmp 640 x 480$' | grep -v "^$main$" | head -n 1)"
  [ -n "$view" ] || fail "depth $1: no enlarged view"
  expect_covers_screen "enlarged view at depth $1" "$view"
  shot="$(screenshot "view-$1" "$view")"
  xdotool key Escape
  sleep 0.5
  [ "$(xdotool search --onlyvisible --name '^bird\.bmp 640 x 480$' | wc -l)" = 1 ] || fail "depth $1: Escape did not hide the view"

  # The window manager's close request (openbox binds it to Alt+F4).
  local ini settings_before
  ini="$(dirname "$PROGRAM")/pictavo.ini"
  settings_before="$(cat "$ini" 2>/dev/null || echo none)"
  xdotool windowactivate --sync "$main" key alt+F4
  [ "$(wait_exit 10)" = 0 ] || fail "depth $1: the close request did not end the program with 0"
  [ "$(cat "$ini" 2>/dev/null || echo none)" = "$settings_before" ] || fail "depth $1: the close request changed the settings"
}

(check_depth 24)
(check_depth 16)

(
  export E2E_DEPTH=8
  start_x 1024x768
  export HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  code=0
  (cd "$HOME" && "$program" 2>"$E2E_TMP/depth8.err") || code=$?
  [ "$code" = 1 ] || fail "depth 8: exit code $code"
  [ "$(wc -l <"$E2E_TMP/depth8.err")" = 1 ] && grep -q "cannot draw on this display" "$E2E_TMP/depth8.err" ||
    fail "depth 8: not one clear message: $(cat "$E2E_TMP/depth8.err")"
)
echo "e2e geometry: passed"
