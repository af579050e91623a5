#!/usr/bin/env bash
# At a device-pixel ratio of 2 the main window keeps its layout in logical pixels: twice the size
# on the screen, the panels and the preview where they belong; Exit still ends the program.
source "$(dirname "$0")/lib.sh"
program="$1"
export QT_SCALE_FACTOR=2 E2E_SCREEN=2048x1536
start_with_pictures "$program" "$2"
geometry="$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = "1236x670" ] || fail "the main window is $geometry on the screen, not twice 618 x 335"
shot="$(screenshot high-dpi)"
read -r x y < <(xdotool getwindowgeometry "$main" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
# Panel1's maroon between the preview's frame and the lists, and the preview's silver.
[ "$(pixel "$shot" $((x + 600)) $((y + 400)))" = "128,0,0" ] || fail "no maroon panel at (300, 200)"
[ "$(pixel "$shot" $((x + 308)) $((y + 296)))" = "192,192,192" ] || fail "no silver preview at (154, 148)"
click_at "$main" $(((7 + 486 + 35) * 2)) $(((7 + 276 + 19) * 2))
[ "$(wait_exit 10)" = 0 ] || fail "exit code"
echo "e2e high dpi: passed"
