#!/usr/bin/env bash
# At a device-pixel ratio of 2 the main window keeps its layout in logical pixels: twice the size
# on the screen, the panels and the preview where they belong; Exit still ends the program.
source "$(dirname "$0")/lib.sh"
program="$1"
export QT_SCALE_FACTOR=2 E2E_SCREEN=2048x1536
start_with_pictures "$program" "$2"
geometry="$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = "1236x670" ] || fail "the main window is $geometry on the screen, not twice 618 x 335"
# Panel1's maroon between the preview's frame and the lists, and the preview's silver.
wait_pixel "$main" 600 400 "128,0,0" || fail "no maroon panel at (300, 200)"
wait_pixel "$main" 308 296 "192,192,192" || fail "no silver preview at (154, 148)"
screenshot high-dpi >/dev/null
[ "$(click_exit "$main")" = 0 ] || fail "exit code"
echo "e2e high dpi: passed"
