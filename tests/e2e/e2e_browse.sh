#!/usr/bin/env bash
# Browsing by mouse in the real program: the metafile format, a directory, a file; the caption
# names the file and its size; a click on the preview opens the enlarged view with the same
# caption, and a click on the view hides it; Exit ends the program with 0.
source "$(dirname "$0")/lib.sh"
program="$1"
start_with_pictures "$program" "$2"

# Lines of the lists are 16 pixels high; a point 8 pixels down hits the first one.
read -r filter_x filter_y < <(control_centre Unit1 FilterComboBox1)
read -r dirs_left dirs_top _ _ < <(control_rect Unit1 DirectoryListBox1)
read -r files_left files_top _ _ < <(control_rect Unit1 FileListBox1)
read -r preview_x preview_y < <(control_centre Unit1 Image1)
dirs_x=$((dirs_left + 40)); dirs_y=$((dirs_top + 2))
files_x=$((files_left + 40)); files_y=$((files_top + 2))

# Opens the filter box and picks its line LINE (0 for the first); the list drops below the box.
choose_filter() {
  local popup
  click_at "$main" "$filter_x" "$filter_y"
  popup="$(wait_popup)" || fail "the filter box did not open"
  screenshot "filter-open-$1" >/dev/null
  click_at "$main" "$filter_x" $((filter_y + 12 + 16 * $1 + 8))
  wait_gone "$popup" || fail "the filter box did not close"
}

choose_filter 1
# The directory: the list shows C:\ first, then its sub-directories; open PICTURES.
double_click_at "$main" "$dirs_x" $((dirs_y + 16 + 8))
# The file: the only metafile.
click_at "$main" "$files_x" $((files_y + 8))
wait_title "$main" '^shapes\.wmf 400 x 300$' || fail "caption after choosing the metafile"
screenshot main-metafile "$main" >/dev/null

# The preview opens the enlarged view, titled like the main window.
click_at "$main" "$preview_x" "$preview_y"
wait_window_count '^shapes\.wmf 400 x 300$' 2 ||
  fail "expected the main window and the view, found $(windows_named '^shapes\.wmf 400 x 300$' | grep -c .) windows"
view="$(windows_named '^shapes\.wmf 400 x 300$' | grep -v "^$main$" | head -n 1)"
screenshot view "$view" >/dev/null
click_at "$view" 100 100
wait_gone "$view" || fail "the view did not hide"

# The other formats, for the record: an icon and a bitmap.
choose_filter 2
click_at "$main" "$files_x" $((files_y + 8))
wait_title "$main" '^ball\.ico 32 x 32$' || fail "caption after the icon"
screenshot main-icon "$main" >/dev/null
choose_filter 0
click_at "$main" "$files_x" $((files_y + 8))
wait_title "$main" '^bird\.bmp 640 x 480$' || fail "caption after the bitmap"
screenshot main-bitmap "$main" >/dev/null

code="$(click_exit "$main")"
[ "$code" = 0 ] || fail "exit code $code"
echo "e2e browse: passed"
