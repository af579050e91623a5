#!/usr/bin/env bash
# File names that are no plain ASCII in the real program: German and Japanese names in UTF-8,
# and a name whose bytes are no UTF-8, each opened from the command line and then by a click in
# the file list. The window manager reads the caption as UTF-8: the name's text, or replacement
# characters where the bytes are no text; the file opens either way.
source "$(dirname "$0")/lib.sh"
program="$1"
start_x 1024x768
pictures="$E2E_TMP/home/PICTURES"
mkdir -p "$pictures"
"$2" "$pictures"
rm "$pictures/ball.ico" "$pictures/shapes.wmf"
mv "$pictures/bird.bmp" "$pictures/bird.tmp"

bad=$'bad\xff\xfe.bmp'
names=($'Sch\xc3\xb6ne Stra\xc3\x9fe.bmp' $'\xe5\x86\x99\xe7\x9c\x9f.bmp' "$bad")
shown=($'Sch\xc3\xb6ne Stra\xc3\x9fe.bmp' $'\xe5\x86\x99\xe7\x9c\x9f.bmp' $'bad\xef\xbf\xbd\xef\xbf\xbd.bmp')

for i in "${!names[@]}"; do
  cp "$pictures/bird.tmp" "$pictures/${names[$i]}"
  caption="${shown[$i]} 640 x 480"
  start_program "$program" "$pictures/${names[$i]}"
  main="$(wait_window "^${caption//./\\.}\$")" || fail "no window titled '$caption'; log: $(cat "$E2E_TMP/program.log")"
  poll "$E2E_TIMEOUT" splash_gone || fail "the splash screen did not go"
  screenshot "file-name-$i" "$main" >/dev/null
  code="$(click_exit "$main")"
  [ "$code" = 0 ] || fail "exit code $code"
  rm "$pictures/${names[$i]}"
done
echo "e2e file names: passed"
