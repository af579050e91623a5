#!/usr/bin/env bash
# The configuration dialog in the real program: clicks on the model step the colours, both boxes
# ticked, OK; a new directory; Exit. The next start brings back the colours, the hints switch,
# the drive, the directory and the format.
source "$(dirname "$0")/lib.sh"
program="$1"
start_with_pictures "$program" "$2"
read -r dirs_left dirs_top _ _ < <(control_rect Unit1 DirectoryListBox1)
read -r files_left files_top _ _ < <(control_rect Unit1 FileListBox1)

click_control "$main" Unit1 ColorBtn
dialog="$(wait_window '^Configuration$')" || fail "no configuration dialog"
# Shape1's corner is the background's model, Shape2 the frame's.
click_at "$dialog" 10 10            # background: maroon -> black
click_at "$dialog" 10 10            # -> green
click_control "$dialog" Clrcnfg Shape2       # frame: maroon -> black
click_control "$dialog" Clrcnfg Shape2 3     # -> lime, with the right button
# The boxes themselves, at the left of their captions.
for box in CB1 CB2; do
  read -r left top _ height < <(control_rect Clrcnfg "$box")
  click_at "$dialog" $((left + 8)) $((top + height / 2))
done
screenshot configuration "$dialog" >/dev/null
click_control "$dialog" Clrcnfg BitBtn1     # OK
wait_gone "$dialog" || fail "the dialog did not close"

double_click_at "$main" $((dirs_left + 40)) $((dirs_top + 2 + 16 + 8))   # into PICTURES
[ "$(click_exit "$main")" = 0 ] || fail "the first run did not end with 0"
ini="$(dirname "$PROGRAM")/pictavo.ini"
grep -q '^BkgColor=3' "$ini" || fail "background not saved: $(cat "$ini")"
grep -q '^BdrColor=7' "$ini" || fail "frame not saved: $(cat "$ini")"
grep -q '^Hints=0' "$ini" || fail "hints not saved"
grep -q '^Drive=C' "$ini" || fail "drive not saved"
grep -q '^Directory=C:\\PICTURES' "$ini" || fail "directory not saved: $(cat "$ini")"

start_program "$program"
wait_main_window
wait_pixel "$main" 300 200 "0,128,0" || fail "background after restart"
wait_pixel "$main" 20 150 "0,255,0" || fail "frame after restart"
screenshot second-run "$main" >/dev/null
# The file list shows PICTURES again: its first file is the bitmap.
click_at "$main" $((files_left + 40)) $((files_top + 2 + 8))
wait_title "$main" '^bird\.bmp 640 x 480$' || fail "directory not restored"
[ "$(click_exit "$main")" = 0 ] || fail "the second run did not end with 0"
echo "e2e configuration: passed"
