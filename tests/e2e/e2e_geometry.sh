#!/usr/bin/env bash
# Every form under a window manager at depths 24 and 16: the client area the description gives,
# centred with its frame (the splash without one), the enlarged view's frame covering the screen,
# the about box's lowest line drawn whole, the focus on the main window's first tab stop, no way
# to leave the main window iconified. Then leaving: Escape hides the view, the window manager's
# close request ends the program with 0 and leaves the settings file as it was. At depth 8 the program says it cannot draw and ends.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/geometry_lib.sh"
program="$(realpath "$1")" pictures="$(realpath "$2")"

check_depth() {
  export E2E_DEPTH="$1"
  start_x 1024x768
  mkdir -p "$E2E_TMP/home/PICTURES"
  "$pictures" "$E2E_TMP/home/PICTURES"
  start_program "$program"
  poll "$E2E_TIMEOUT" splash_visible || fail "depth $1: no splash screen"
  local splash
  splash="$(splash_windows | head -n 1)"
  expect_centred "splash at depth $1" "$splash" $(form_client_size Splash)
  # From the screen: ImageMagick waits for ever on a window that goes while it reads it.
  local x y w h
  read -r x y w h < <(client_area "$splash")
  /usr/bin/convert "$(screenshot "screen-$1")" -crop "${w}x${h}+${x}+${y}" +repage "$E2E_ARTIFACTS/splash-$1.png"
  wait_main_window
  expect_centred "main window at depth $1" "$main" $(form_client_size Unit1)
  screenshot "main-$1" "$main" >/dev/null
  # The focus is in the filter box, not on Exit: a Space opens the box's list and leaves the
  # program running.
  xdotool key space; sleep 0.3; xdotool key Escape; sleep 0.3
  [ ! -s "$E2E_TMP/exit-code" ] || fail "depth $1: a Space on the first showing ended the program"

  click_control "$main" Unit1 RzLabel1
  local about shot
  about="$(wait_window '^About\.\.\.$')" || fail "depth $1: no about box"
  expect_centred "about box at depth $1" "$about" $(form_client_size Unit2)
  # "Colors:" in white, the depth figure in yellow: the glyphs of the lowest line reach down to
  # the label's last rows.
  read -r left top width height < <(control_rect Unit2 ColorLbl)
  shot="$(screenshot "about-$1" "$about")"
  has_colour "$shot" "$left" $((top + 11)) "$width" $((height - 11)) 255,255,255 ||
    fail "depth $1: the foot of the about box's \"Colors:\" is not drawn"
  read -r left top width height < <(control_rect Unit2 BitDepth)
  has_colour "$shot" "$left" "$top" "$width" "$height" 255,255,0 || fail "depth $1: no depth figure"
  xdotool key Return
  wait_gone "$about" || fail "depth $1: the about box stayed"

  click_control "$main" Unit1 ColorBtn
  local dialog
  dialog="$(wait_window '^Configuration$')" || fail "depth $1: no configuration dialog"
  expect_centred "configuration dialog at depth $1" "$dialog" $(form_client_size Clrcnfg)
  screenshot "configuration-$1" "$dialog" >/dev/null
  xdotool key Escape
  wait_gone "$dialog" || fail "depth $1: the dialog stayed"

  local view
  view="$(open_bird_view "$main")"
  expect_covers_screen "enlarged view at depth $1" "$view"
  screenshot "view-$1" "$view" >/dev/null
  xdotool key Escape
  wait_gone "$view" || fail "depth $1: Escape did not hide the view"

  # The main window has no minimise box: iconified by the window manager, it comes back.
  xdotool windowminimize "$main"
  sleep 0.5
  poll "$E2E_TIMEOUT" window_viewable "$main" || fail "depth $1: the main window stayed iconified"

  # The window manager's close request (openbox binds it to Alt+F4).
  local ini settings_before
  ini="$(dirname "$PROGRAM")/pictavo.ini"
  settings_before="$(cat "$ini" 2>/dev/null || echo none)"
  xdotool windowactivate --sync "$main" key alt+F4
  [ "$(wait_exit)" = 0 ] || fail "depth $1: the close request did not end the program with 0"
  [ "$(cat "$ini" 2>/dev/null || echo none)" = "$settings_before" ] || fail "depth $1: the close request changed the settings"
}

(check_depth 24)
(check_depth 16)

refused_at_depth_8() {
  export E2E_DEPTH=8
  start_x 1024x768
  export HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  code=0
  (cd "$HOME" && "$program" 2>"$E2E_TMP/depth8.err") || code=$?
  [ "$code" = 1 ] || fail "depth 8: exit code $code"
  [ "$(wc -l <"$E2E_TMP/depth8.err")" = 1 ] && grep -q "cannot draw on this display" "$E2E_TMP/depth8.err" ||
    fail "depth 8: not one clear message: $(cat "$E2E_TMP/depth8.err")"
}
(refused_at_depth_8)
echo "e2e geometry: passed"
