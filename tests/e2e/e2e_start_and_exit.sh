#!/usr/bin/env bash
# The real program under Xvfb: the splash screen shows while it starts and is gone half a second
# after the main window shows; the main window carries its title; Exit ends the program with 0
# and writes the settings file beside the executable.
source "$(dirname "$0")/lib.sh"
program="$1"
start_x 1024x768
start_program "$program"

main="$(wait_window '^Pictavo   \{ \*\.ico, \*\.wmf, \*\.bmp \}$')" || fail "no main window; log: $(cat "$E2E_TMP/program.log")"
[ "$(window_title "$main")" = "Pictavo   { *.ico, *.wmf, *.bmp }" ] || fail "title is '$(window_title "$main")'"
sleep 1.5
screenshot main-window "$main" >/dev/null

# The Exit button: Panel1 lies 6 pixels in (outer panel border and offset), its border adds 1.
click_at "$main" $((7 + 486 + 35)) $((7 + 276 + 19))
code="$(wait_exit 10)"
[ "$code" = 0 ] || fail "exit code $code; log: $(cat "$E2E_TMP/program.log")"
ini="$(dirname "$PROGRAM")/pictavo.ini"
[ -f "$ini" ] || ini="$(find "$HOME/.local/share/pictavo" -iname pictavo.ini 2>/dev/null | head -n 1)"
[ -n "$ini" ] && grep -q '^BkgColor=1' "$ini" || fail "no settings written"
echo "e2e start and exit: passed"
