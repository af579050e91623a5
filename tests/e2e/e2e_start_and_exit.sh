#!/usr/bin/env bash
# The real program under Xvfb: the main window carries its title; Exit ends the program with 0
# and writes the settings file beside the executable.
source "$(dirname "$0")/lib.sh"
program="$1"
start_x 1024x768
start_program "$program"

wait_main_window
[ "$(window_title "$main")" = "Pictavo   { *.ico, *.wmf, *.bmp }" ] || fail "title is '$(window_title "$main")'"
screenshot main-window "$main" >/dev/null

code="$(click_exit "$main")"
[ "$code" = 0 ] || fail "exit code $code; log: $(cat "$E2E_TMP/program.log")"
ini="$(dirname "$PROGRAM")/pictavo.ini"
[ -f "$ini" ] || ini="$XDG_CONFIG_HOME/pictavo/pictavo.ini"
[ -n "$ini" ] && grep -q '^BkgColor=1' "$ini" || fail "no settings written"
echo "e2e start and exit: passed"
