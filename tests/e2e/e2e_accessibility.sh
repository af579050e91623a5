#!/usr/bin/env bash
# The program as a screen reader meets it, over the desktop session's accessibility bus: every
# control of the main window in the tree with a role and a name a user can follow (the lists by
# their labels, the preview by its picture, the "About..." label a button that can be pressed),
# the dialogs as dialogs, and one object with the focus at a time however the focus moves. At
# depth 8 too, where the bridge once brought the program down as it started.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/geometry_lib.sh"
program="$(realpath "$1")" pictures="$(realpath "$2")"
tree_tool="$(dirname "$0")/accessible_tree.py"
export E2E_SCREEN_READER=1

tree() { /usr/bin/python3 "$tree_tool" tree; }
press() { /usr/bin/python3 "$tree_tool" press "$1"; }
# Whether the tree holds an object of the role (an AT-SPI role name) and the exact name.
has_object() { tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { found = 1 } END { exit !found }'; }
expect_object() { poll "$E2E_TIMEOUT" has_object "$1" "$2" || fail "depth $E2E_DEPTH: no $1 named \"$2\"; the tree: $(tree)"; }
# Waits until one object has the focus (with its current row, for a list), of the role and name.
expect_focus() {
  local want
  want="$(printf '%s\t%s' "$1" "$2")"
  poll "$E2E_TIMEOUT" focus_is "$want" ||
    fail "depth $E2E_DEPTH: the focus is not on the $1 \"$2\" alone: $(/usr/bin/python3 "$tree_tool" focus)"
}
focus_is() { [ "$(/usr/bin/python3 "$tree_tool" focus)" = "$1" ]; }

check_depth() {
  export E2E_DEPTH="$1"
  start_with_pictures "$program" "$pictures"
  poll "$E2E_TIMEOUT" tree >/dev/null || fail "depth $1: the program is not on the accessibility bus"
  expect_object frame 'Pictavo   { *.ico, *.wmf, *.bmp }'
  expect_object list Directories
  expect_object list Files
  expect_object "push button" "Program Configuration"
  expect_object "push button" Exit
  expect_object "push button" "About..."
  expect_object label "Directories:"
  expect_focus "combo box" "Bitmaps (*.BMP)"
  # Tab by tab through the chain; the list that had the focus keeps no focused row.
  xdotool key Tab Tab
  expect_focus list Directories
  xdotool key Tab
  expect_focus list Files
  xdotool key Tab
  expect_focus "push button" Exit

  view_bird_in_preview
  expect_object image bird.bmp

  press "About..." || fail "depth $1: the \"About...\" label cannot be pressed"
  local about
  about="$(wait_window '^About\.\.\.$')" || fail "depth $1: pressing \"About...\" opened no about box"
  expect_object dialog "About..."
  expect_focus "push button" OK
  xdotool key Return
  wait_gone "$about" || fail "depth $1: the about box stayed"

  press "Program Configuration" || fail "depth $1: the configuration button cannot be pressed"
  local dialog
  dialog="$(wait_window '^Configuration$')" || fail "depth $1: no configuration dialog"
  expect_object dialog Configuration
  expect_object "check box" "No Hints"
  expect_object "check box" "Last Dir."
  expect_focus "push button" OK
  xdotool key Escape
  wait_gone "$dialog" || fail "depth $1: the dialog stayed"
  [ "$(click_exit "$main")" = 0 ] || fail "depth $1: Exit did not end the program with 0"
}

# Chooses C:\PICTURES\bird.bmp: the folder in the directory list, the file in the file list.
view_bird_in_preview() {
  local left top
  read -r left top _ _ < <(control_rect Unit1 DirectoryListBox1)
  double_click_at "$main" $((left + 40)) $((top + 2 + 16 + 8))
  read -r left top _ _ < <(control_rect Unit1 FileListBox1)
  click_at "$main" $((left + 40)) $((top + 2 + 8))
  wait_title "$main" '^bird\.bmp 640 x 480$' || fail "depth $E2E_DEPTH: no bitmap chosen"
}

(check_depth 24)
(check_depth 8)
echo "e2e accessibility: passed"
