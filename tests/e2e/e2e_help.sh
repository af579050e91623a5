#!/usr/bin/env bash
# The help window of the real program under a window manager: the Documentation button opens the
# main window's topic, its link leads to the configuration topic, Escape closes the window, and
# the program still ends with 0 through Exit.
source "$(dirname "$0")/lib.sh"
program="$1"
start_x 1024x768
start_program "$program"
wait_main_window

click_control "$main" Unit1 DocBtn
help="$(wait_window '^Pictavo Help - The main window$')" || fail "no help window; log: $(cat "$E2E_TMP/program.log")"
screenshot help-main-window "$help" >/dev/null

# Up to the link to the configuration: the contents' link is the first link, the configuration's
# the third (after the one to the drives); Tab moves between links, Enter follows one.
xdotool windowactivate --sync "$help"
xdotool key --window "$help" Tab Tab Tab Return
wait_title "$help" '^Pictavo Help - Configuration$' || fail "the link did not lead to the configuration: '$(window_title "$help")'"
screenshot help-configuration "$help" >/dev/null

xdotool key --window "$help" Escape
wait_gone "$help" || fail "Escape did not close the help window"

code="$(click_exit "$main")"
[ "$code" = 0 ] || fail "exit code $code; log: $(cat "$E2E_TMP/program.log")"
echo "e2e help: passed"
