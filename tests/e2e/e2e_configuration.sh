#!/usr/bin/env bash
# The configuration dialog in the real program: clicks on the model step the colours, both boxes
# ticked, OK; a new directory; Exit. The next start brings back the colours, the hints switch,
# the drive, the directory and the format.
source "$(dirname "$0")/lib.sh"
program="$1"
start_with_pictures "$program" "$2"

click_at "$main" $((7 + 59 + 15)) $((7 + 286 + 13))
dialog="$(wait_window '^Configuration$' 5)" || fail "no configuration dialog"
sleep 0.3
click_at "$dialog" 10 10            # background: maroon -> black
click_at "$dialog" 10 10            # -> green
click_at "$dialog" 70 90            # frame: maroon -> black
click_at "$dialog" 70 90 3          # -> lime, with the right button
click_at "$dialog" 148 32           # No Hints
click_at "$dialog" 148 60           # Last Dir.
screenshot configuration "$dialog" >/dev/null
click_at "$dialog" $((19 + 44)) $((190 + 16))   # OK
wait_no_window '^Configuration$' 5 || fail "the dialog did not close"

double_click_at "$main" $((7 + 309 + 40)) $((7 + 98 + 2 + 16 + 8))   # into PICTURES
click_at "$main" $((7 + 486 + 35)) $((7 + 276 + 19))
[ "$(wait_exit 10)" = 0 ] || fail "the first run did not end with 0"
ini="$(dirname "$PROGRAM")/pictavo.ini"
grep -q '^BkgColor=3' "$ini" || fail "background not saved: $(cat "$ini")"
grep -q '^BdrColor=7' "$ini" || fail "frame not saved: $(cat "$ini")"
grep -q '^Hints=0' "$ini" || fail "hints not saved"
grep -q '^Drive=C' "$ini" || fail "drive not saved"
grep -q '^Directory=C:\\PICTURES' "$ini" || fail "directory not saved: $(cat "$ini")"

start_program "$program"
main="$(wait_window '^Pictavo   \{')" || fail "no main window the second time"
sleep 1
shot="$(screenshot second-run "$main")"
[ "$(pixel "$shot" 300 200)" = "0,128,0" ] || fail "background after restart: $(pixel "$shot" 300 200)"
[ "$(pixel "$shot" 20 150)" = "0,255,0" ] || fail "frame after restart: $(pixel "$shot" 20 150)"
# The file list shows PICTURES again: its first file is the bitmap.
click_at "$main" $((7 + 450 + 40)) $((7 + 98 + 2 + 8))
[ "$(window_title "$main")" = "bird.bmp 640 x 480" ] || fail "directory not restored: '$(window_title "$main")'"
click_at "$main" $((7 + 486 + 35)) $((7 + 276 + 19))
[ "$(wait_exit 10)" = 0 ] || fail "the second run did not end with 0"
echo "e2e configuration: passed"
