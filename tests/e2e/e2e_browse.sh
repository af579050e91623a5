#!/usr/bin/env bash
# Browsing by mouse in the real program: the metafile format, a directory, a file; the caption
# names the file and its size; a click on the preview opens the enlarged view with the same
# caption, and a click on the view hides it; Exit ends the program with 0.
source "$(dirname "$0")/lib.sh"
program="$1"
start_with_pictures "$program" "$2"

# Inside the main window: Panel1's children start 7 pixels in, the filter box 1 pixel in.
filter_x=$((1 + 400 + 88)); filter_y=$((1 + 14 + 12))
dirs_x=$((7 + 309 + 40)); dirs_y=$((7 + 98 + 2))
files_x=$((7 + 450 + 40)); files_y=$((7 + 98 + 2))

# The format: open the filter box and pick its second line.
click_at "$main" "$filter_x" "$filter_y"
sleep 0.3
screenshot filter-open >/dev/null
xdotool mousemove --window "$main" "$filter_x" $((filter_y + 12 + 16 + 8)) sleep 0.2 click 1
sleep 0.3

# The directory: the list shows C:\ first, then its sub-directories; open PICTURES.
double_click_at "$main" "$dirs_x" $((dirs_y + 16 + 8))
# The file: the only metafile.
click_at "$main" "$files_x" $((files_y + 8))
title="$(window_title "$main")"
[ "$title" = "shapes.wmf 400 x 300" ] || fail "caption after choosing the metafile: '$title'"
screenshot main-metafile "$main" >/dev/null

# The preview opens the enlarged view, titled like the main window.
click_at "$main" $((24 + 130)) $((18 + 130))
sleep 0.5
count="$(xdotool search --onlyvisible --name '^shapes\.wmf 400 x 300$' | wc -l)"
[ "$count" = 2 ] || fail "expected the main window and the view, found $count windows"
view="$(xdotool search --onlyvisible --name '^shapes\.wmf 400 x 300$' | grep -v "^$main$" | head -n 1)"
screenshot view "$view" >/dev/null
click_at "$view" 100 100
sleep 0.5
count="$(xdotool search --onlyvisible --name '^shapes\.wmf 400 x 300$' | wc -l)"
[ "$count" = 1 ] || fail "the view did not hide"

# The other formats, for the record: an icon and a bitmap.
xdotool mousemove --window "$main" "$filter_x" "$filter_y" click 1 sleep 0.3
xdotool mousemove --window "$main" "$filter_x" $((filter_y + 12 + 32 + 8)) sleep 0.2 click 1
sleep 0.3
click_at "$main" "$files_x" $((files_y + 8))
[ "$(window_title "$main")" = "ball.ico 32 x 32" ] || fail "caption after the icon: '$(window_title "$main")'"
screenshot main-icon "$main" >/dev/null
xdotool mousemove --window "$main" "$filter_x" "$filter_y" click 1 sleep 0.3
xdotool mousemove --window "$main" "$filter_x" $((filter_y + 12 + 8)) sleep 0.2 click 1
sleep 0.3
click_at "$main" "$files_x" $((files_y + 8))
[ "$(window_title "$main")" = "bird.bmp 640 x 480" ] || fail "caption after the bitmap: '$(window_title "$main")'"
screenshot main-bitmap "$main" >/dev/null

click_at "$main" $((7 + 486 + 35)) $((7 + 276 + 19))
code="$(wait_exit 10)"
[ "$code" = 0 ] || fail "exit code $code"
echo "e2e browse: passed"
