#!/usr/bin/env bash
# Every form under a window manager at depths 24, 16 and 8: the client area the description gives,
# centred with its frame (the splash without one), the enlarged view's frame covering the screen,
# the about box's lowest line drawn whole, the focus on the main window's first tab stop, no way
# to leave the main window iconified. Then leaving: Escape hides the view, the window manager's
# close request ends the program with 0 and leaves the settings file as it was. At depth 8 (a
# 256-colour palette) every form is drawn in the palette's colours and the about box gives the
# display's 8-bit figures.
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
  local shot
  shot="$(screenshot "main-$1" "$main")"
  # The maroon panel, the white file list, the silver preview: the palette's colours exactly.
  read -r left top width height < <(control_rect Unit1 Panel1)
  has_colour "$shot" "$left" "$top" "$width" "$height" 128,0,0 || fail "depth $1: the main window's panel is not maroon"
  read -r left top width height < <(control_rect Unit1 FileListBox1)
  has_colour "$shot" $((left + 4)) $((top + 4)) $((width - 8)) $((height - 8)) 255,255,255 ||
    fail "depth $1: the file list is not white"
  read -r left top width height < <(control_rect Unit1 Image1)
  has_colour "$shot" "$left" "$top" "$width" "$height" 192,192,192 || fail "depth $1: the preview is not silver"
  # The focus is in the filter box, not on Exit: a Space opens the box's list and leaves the
  # program running.
  xdotool key space; sleep 0.3; xdotool key Escape; sleep 0.3
  [ ! -s "$E2E_TMP/exit-code" ] || fail "depth $1: a Space on the first showing ended the program"

  click_control "$main" Unit1 RzLabel1
  local about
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
  # The number of colours in yellow: "256" is a third as wide as "65,536" or "16.7 Million".
  read -r left top width height < <(control_rect Unit2 NumClrs)
  local figure about_width
  read -r about_width _ < <(form_client_size Unit2)
  figure="$(yellow_width "$shot" "$left" "$top" $((about_width - left)) "$height")"
  case "$1" in
  8) ((figure > 0 && figure < 30)) || fail "depth 8: the number of colours is $figure pixels wide, not \"256\"" ;;
  *) ((figure >= 30)) || fail "depth $1: the number of colours is only $figure pixels wide" ;;
  esac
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
  shot="$(screenshot "view-$1" "$view")"
  # The bird's yellow body and its sky of many hues.
  read -r x y w h < <(client_area "$view")
  has_colour "$shot" 0 0 "$w" "$h" 255,255,0 || fail "depth $1: the view does not show the bird"
  (($(/usr/bin/convert "$shot" -unique-colors -format '%w' info:) >= 8)) || fail "depth $1: the view's sky is not drawn"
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

(check_depth 8)

echo "e2e geometry: passed"
