#!/usr/bin/env bash
# A screen smaller than the forms: at a scale factor of 2 on 1024 x 768 the main window is wider
# than the screen; its caption bar starts at the screen's left edge, so that it can be moved. The
# enlarged view covers the screen and scrolls on the keyboard; the help window fits the screen.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/geometry_lib.sh"
program="$1"
export QT_SCALE_FACTOR=2 E2E_SCREEN=1024x768
start_with_pictures "$program" "$2"

read -r x y w h < <(client_area "$main")
read -r l r t b < <(frame_of "$main")
# The frame's logical size is a whole number of pixels, the openbox frame's 1-pixel edge half one.
((x - l >= 0 && x - l <= 1)) || fail "the main window's frame starts at x = $((x - l))"
((y - t >= 0)) || fail "the main window's caption bar is above the screen (y = $((y - t)))"
[ "$w x $h" = "1236 x 670" ] || fail "the main window is $w x $h"

# The bitmap is larger than the screen's 512 x 384 logical pixels: the view scrolls.
view="$(open_bird_view "$main")"
expect_covers_screen "enlarged view" "$view" 1
# The picture's rows change colour from top to bottom: End brings a lower row to the top.
top_row="$(pixel "$(screenshot view-top "$view")" 20 20)"
xdotool key End
poll "$E2E_TIMEOUT" pixel_is_not "$view" 20 20 "$top_row" ||
  fail "End did not scroll the view"
xdotool key Home
wait_pixel "$view" 20 20 "$top_row" || fail "Home did not scroll the view back"
xdotool key Return
wait_gone "$view" || fail "Return did not hide the view"

# Help (F1) fits the screen.
xdotool windowactivate --sync "$main" key F1
help="$(wait_window '^Pictavo Help')" || fail "no help window"
expect_on_screen "help window" "$help"
[ "$(click_exit "$main")" = 0 ] || fail "exit code"
echo "e2e small screen: passed"
