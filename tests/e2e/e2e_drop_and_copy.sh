#!/usr/bin/env bash
# Files dragged from the desktop and pictures copied to it, in the real program under a window
# manager: a drop through the X drag-and-drop protocol (from the xdnd_drop client) shows a
# picture as the command line does, also one whose name is no UTF-8, and a folder opens there;
# a drop on the enlarged view shows a large picture there and a small one in the main window;
# Ctrl+C and Ctrl+Insert on either window put the picture on the clipboard as a PNG and the file
# as a URI, read back with xclip; drops of no file of this computer give an error box and change
# nothing. The enlarged view shows the program's icon, as the main window does.
source "$(dirname "$0")/lib.sh"
program="$1"
drop_tool="$(dirname "$2")/xdnd_drop"
start_x 1024x768
pictures="$E2E_TMP/home/PICTURES"
mkdir -p "$pictures/Birds" "$E2E_TMP/program"
"$2" "$pictures"
# "Last Dir." on, so that Exit saves the directory shown.
printf '[Dialog]\r\nDrive=C\r\nDirectory=C:\\\r\n' >"$E2E_TMP/program/pictavo.ini"
cp "$pictures/bird.bmp" "$pictures/Birds/robin.bmp"
cp "$pictures/bird.bmp" "$pictures/caf"$'\xe9'".bmp"
# A notice of a format the program does not show, and two files at once.
echo "not a picture" >"$pictures/notes.txt"
start_program "$program"
wait_main_window

# Drops DATA, offered as TYPE (default text/uri-list), in the middle of WINDOW.
drop() {
  local window="$1" data="$2" type="${3:-text/uri-list}" width height
  read -r width height < <(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p')
  "$drop_tool" "$window" $((width / 2)) $((height / 2)) "$type" "$data" >/dev/null ||
    fail "the drop of '$data' on window $window was not taken; log: $(cat "$E2E_TMP/program.log")"
}
uri() { printf 'file://%s\r\n' "$@"; }

clipboard() { xclip -selection clipboard -o -t "$@"; }
clipboard_offers() { clipboard TARGETS 2>/dev/null | grep -qx "$1"; }
# Waits until the clipboard holds a PNG of WIDTHxHEIGHT; leaves it in copy.png.
wait_clipboard_png() {
  poll "$E2E_TIMEOUT" clipboard_png_is "$1" || fail "the clipboard has no PNG of $1: targets $(clipboard TARGETS 2>&1 | tr '\n' ' ')"
}
clipboard_png_is() {
  clipboard_offers image/png || return 1
  clipboard image/png >"$E2E_ARTIFACTS/copy.png" 2>/dev/null || return 1
  [ "$(/usr/bin/identify -format '%wx%h' "$E2E_ARTIFACTS/copy.png" 2>/dev/null)" = "$1" ]
}
expect_clipboard_file() {
  local got
  got="$(clipboard text/uri-list | tr -d '\r')"
  [ "$got" = "$1" ] || fail "the clipboard's file is '$got', not '$1'"
}
press() { xdotool windowactivate --sync "$1" key --clearmodifiers "$2"; }

# A bitmap dropped on the main window shows there; Ctrl+C copies exactly its pixels.
drop "$main" "$(uri "$pictures/bird.bmp")"
wait_title "$main" '^bird\.bmp 640 x 480$' || fail "the dropped bitmap is not shown"
press "$main" ctrl+c
wait_clipboard_png 640x480
[ "$(/usr/bin/compare -metric AE "$pictures/bird.bmp" "$E2E_ARTIFACTS/copy.png" null: 2>&1)" = 0 ] ||
  fail "the copied picture differs from the file"
expect_clipboard_file "file://$pictures/bird.bmp"

# A name that is no UTF-8 reaches the program as its bytes, and goes back to the clipboard so.
drop "$main" "$(uri "$pictures/caf%E9.bmp")"
wait_title "$main" $'^caf\xef\xbf\xbd\\.bmp 640 x 480$' || fail "the file whose name is no UTF-8 is not shown"
press "$main" ctrl+Insert
poll "$E2E_TIMEOUT" eval '[ "$(clipboard text/uri-list | tr -d "\r")" = "file://$pictures/caf%E9.bmp" ]' ||
  fail "Ctrl+Insert: the clipboard's file is '$(clipboard text/uri-list)'"

# The enlarged view, opened from the preview, has the program's icon.
read -r preview_x preview_y < <(control_centre Unit1 Image1)
click_at "$main" "$preview_x" "$preview_y"
caption=$'^caf\xef\xbf\xbd\\.bmp 640 x 480$'
wait_window_count "$caption" 2 || fail "the enlarged view did not open"
view="$(windows_named "$caption" | grep -vx "$main" | head -n 1)"
icon() { xprop -id "$1" _NET_WM_ICON | md5sum; }
xprop -id "$view" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the enlarged view has no icon of 32 x 32"
[ "$(icon "$view")" = "$(icon "$main")" ] || fail "the enlarged view's icon is not the main window's"

# A metafile dropped on the view shows there and in the main window; Ctrl+Insert copies it as
# drawn: the red rectangle, the blue ellipse inside it, nothing round it.
drop "$view" "$(uri "$pictures/shapes.wmf")"
wait_title "$view" '^shapes\.wmf 400 x 300$' || fail "the view does not show the dropped metafile"
wait_title "$main" '^shapes\.wmf 400 x 300$' || fail "the main window does not show the dropped metafile"
press "$view" ctrl+Insert
wait_clipboard_png 400x300
[ "$(pixel "$E2E_ARTIFACTS/copy.png" 200 150)" = 0,0,255 ] || fail "the copy's middle is $(pixel "$E2E_ARTIFACTS/copy.png" 200 150)"
[ "$(pixel "$E2E_ARTIFACTS/copy.png" 60 60)" = 255,0,0 ] || fail "the copy's rectangle is $(pixel "$E2E_ARTIFACTS/copy.png" 60 60)"
[ "$(/usr/bin/convert "$E2E_ARTIFACTS/copy.png" -format '%[fx:int(255*p{10,10}.a)]' info:)" = 0 ] ||
  fail "the copy is not transparent round the picture"
expect_clipboard_file "file://$pictures/shapes.wmf"

# A small picture dropped on the view shows in the main window, the view gone.
drop "$view" "$(uri "$pictures/ball.ico")"
wait_gone "$view" || fail "the view stayed for a small picture"
wait_title "$main" '^ball\.ico 32 x 32$' || fail "the small picture is not shown"

# Drops that are no file of this computer, or more than one: an error box, nothing changed.
expect_error_box() {
  local what="$1" box
  box="$(wait_window '^Pictavo \{BMP, WMF, ICO\}$')" || fail "$what: no error box; log: $(cat "$E2E_TMP/program.log")"
  screenshot "drop-$what" root >/dev/null
  xdotool windowactivate --sync "$box" key Return
  wait_gone "$box" || fail "$what: the error box did not close"
  [ "$(window_title "$main")" = "ball.ico 32 x 32" ] || fail "$what: the caption became '$(window_title "$main")'"
}
drop "$main" "$(uri "$pictures/notes.txt")"
expect_error_box not-a-picture
drop "$main" "$(uri "$pictures/bird.bmp" "$pictures/shapes.wmf")"
expect_error_box two-files
drop "$main" "$(printf 'http://example.org/bird.bmp\r\n')"
expect_error_box web-address
drop "$main" "some words" text/plain
expect_error_box text
drop "$main" "$(uri "$pictures/missing.bmp")"
expect_error_box missing-file

# A folder opens there: Exit saves it as the directory shown.
# The drop's handler is posted before the drop is answered, so it runs before the click.
drop "$main" "$(uri "$pictures/Birds")"
code="$(click_exit "$main")"
[ "$code" = 0 ] || fail "exit code $code; log: $(cat "$E2E_TMP/program.log")"
directory="$(tr -d '\r' <"$E2E_TMP/program/pictavo.ini" | sed -n 's/^Directory=//p')"
[ "$directory" = 'C:\PICTURES\Birds' ] || fail "the dropped folder was not opened: saved directory '$directory'"
echo "e2e drop and copy: passed"
