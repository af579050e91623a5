#!/usr/bin/env bash
# A damaged picture in the real program: a metafile without its end-of-file record (as many real
# ones are) shows, with its caption, and then a warning box names the file and what it lacks;
# once the box is closed the program goes on and exits with 0.
source "$(dirname "$0")/lib.sh"
program="$1"
start_x 1024x768
mkdir -p "$E2E_TMP/home/pics"
# A placeable 40 x 30 metafile holding one ellipse, cut after it.
printf '\xd7\xcd\xc6\x9a\x00\x00\x00\x00\x00\x00\x28\x00\x1e\x00\x60\x00\x00\x00\x00\x00\x00\x00'\
'\x01\x00\x09\x00\x00\x03\x10\x00\x00\x00\x00\x00\x07\x00\x00\x00\x00\x00'\
'\x07\x00\x00\x00\x18\x04\x1e\x00\x28\x00\x00\x00\x00\x00' >"$E2E_TMP/home/pics/cut.wmf"

start_program "$program" "$E2E_TMP/home/pics/cut.wmf"
box="$(wait_window '^Warning$')" || fail "no warning box; log: $(cat "$E2E_TMP/program.log")"
main="$(wait_window '^cut\.wmf 40 x 30$')" || fail "the caption does not name the picture"
poll "$E2E_TIMEOUT" splash_gone || fail "the splash screen did not go"
screenshot damaged-picture root >/dev/null
xdotool windowactivate --sync "$box" key Return
wait_gone "$box" || fail "the warning box did not close"
# The ellipse's white middle, in the middle of the preview.
read -r x y w h <<<"$(control_rect Unit1 Image1)"
wait_pixel "$main" $((x + w / 2)) $((y + h / 2)) "255,255,255" || fail "the preview does not show the picture"
screenshot damaged-picture-shown "$main" >/dev/null
code="$(click_exit "$main")"
[ "$code" = 0 ] || fail "exit code $code; log: $(cat "$E2E_TMP/program.log")"
