#!/usr/bin/env bash
# The command line of the real program: a picture file opens in its format, drive and directory
# and shows as a click would (caption, selected row); a directory opens the browser there; both
# override the remembered drive and directory, and Exit saves them as usual. A missing file and
# a file on no drive give an error box, and the browser still starts and exits with 0.
source "$(dirname "$0")/lib.sh"
program="$1"
start_x 1024x768
mkdir -p "$E2E_TMP/home/pics" "$E2E_TMP/elsewhere" "$E2E_TMP/program"
"$2" "$E2E_TMP/home/pics"
"$2" "$E2E_TMP/elsewhere"
ini="$E2E_TMP/program/pictavo.ini"
home="$E2E_TMP/home"

# Remembered: drive C:, its root, metafiles; "Last Dir." is on, so Exit saves what it shows.
remembered() { printf '[Dialog]\r\nDrive=C\r\nDirectory=C:\\\r\nFilter=WMF\r\n' >"$ini"; }

exit_program() {
  poll "$E2E_TIMEOUT" splash_gone || fail "$1: the splash screen did not go"
  local code
  code="$(click_exit "$main")"
  [ "$code" = 0 ] || fail "$1: exit code $code; log: $(cat "$E2E_TMP/program.log")"
}

setting() { tr -d '\r' <"$ini" | sed -n "s/^$1=//p"; }

# A picture file, FILE CAPTION FILTER WHERE (the folder that holds pics/, "" for the working
# directory): its caption, its row selected in the file list, and the settings after Exit.
open_picture() {
  local file="$1" caption="$2" filter="$3"
  remembered
  start_program "$program" "$4pics/$file"
  main="$(wait_window "^${caption//./\\.}\$")" || fail "$file: no window titled '$caption'; log: $(cat "$E2E_TMP/program.log")"
  # The file is the only one of its format: the first row of the file list, highlighted.
  local x y w h
  read -r x y w h <<<"$(control_rect Unit1 FileListBox1)"
  wait_pixel "$main" $((x + w - 15)) $((y + 1 + 8)) "0,0,128" || fail "$file: its row is not selected"
  screenshot "command-line-$file" "$main" >/dev/null
  exit_program "$file"
  [ "$(setting Filter)" = "$filter" ] || fail "$file: saved filter '$(setting Filter)'"
  [ "$(setting Drive)" = C ] || fail "$file: saved drive '$(setting Drive)'"
  [ "$(setting Directory)" = 'C:\pics' ] || fail "$file: saved directory '$(setting Directory)'"
}

open_picture bird.bmp "bird.bmp 640 x 480" BMP "$home/"
open_picture shapes.wmf "shapes.wmf 400 x 300" WMF "$home/"
# Relative to the directory the program starts in (the home).
open_picture ball.ico "ball.ico 32 x 32" ICO ""

# A directory: the browser opens there, in the remembered format.
remembered
start_program "$program" "$home/pics"
main="$(wait_window '^Pictavo   \{')" || fail "directory: no main window"
exit_program directory
[ "$(setting Directory)" = 'C:\pics' ] || fail "directory: saved directory '$(setting Directory)'"
[ "$(setting Filter)" = WMF ] || fail "directory: saved filter '$(setting Filter)'"

# An error box titled with the application's title, over a main window that still works.
expect_error_box() {
  local what="$1"
  local box
  box="$(wait_window '^Pictavo \{BMP, WMF, ICO\}$')" || fail "$what: no error box; log: $(cat "$E2E_TMP/program.log")"
  main="$(wait_window '^Pictavo   \{')" || fail "$what: no main window"
  poll "$E2E_TIMEOUT" splash_gone || fail "$what: the splash screen did not go"
  screenshot "command-line-$what" root >/dev/null
  xdotool windowactivate --sync "$box" key Return
  wait_gone "$box" || fail "$what: the error box did not close"
  exit_program "$what"
  [ "$(setting Directory)" = 'C:\' ] || fail "$what: saved directory '$(setting Directory)'"
}

remembered
start_program "$program" "$home/pics/missing.bmp"
expect_error_box missing-file

remembered
# The program's own folder stays on a drive, so that its settings are read and written.
PICTAVO_DRIVES="C=$home;P=$E2E_TMP/program" start_program "$program" "$E2E_TMP/elsewhere/bird.bmp"
expect_error_box on-no-drive

echo "e2e command line: passed"
