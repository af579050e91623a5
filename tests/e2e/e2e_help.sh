#!/usr/bin/env bash
# The help window of the real program under a window manager: the Documentation button opens the
# main window's topic, its link leads to the configuration topic, Alt+Left, Alt+Right and
# Backspace go back and forward, Ctrl+F finds a word on the page, Escape closes the bar and then
# the window, and the program still ends with 0 through Exit. Without the help file, a box says so, in the middle
# of the screen with its frame, as the forms are.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/geometry_lib.sh"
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

# Back and Forward through the pages visited.
xdotool key --window "$help" alt+Left
wait_title "$help" '^Pictavo Help - The main window$' || fail "Alt+Left did not go back"
xdotool key --window "$help" alt+Right
wait_title "$help" '^Pictavo Help - Configuration$' || fail "Alt+Right did not go forward"
xdotool key --window "$help" BackSpace
wait_title "$help" '^Pictavo Help - The main window$' || fail "Backspace did not go back"

# Find: Ctrl+F opens the bar, Enter selects the first match on the page, which shows in the
# selection's colour; Escape closes the bar, then the window.
selected_pixels() {
  /usr/bin/convert "$(screenshot help-find "$help")" -fill black +opaque 'rgb(0,0,128)' -fill white -opaque 'rgb(0,0,128)' \
    -format '%[fx:int(mean*w*h)]' info:
}
[ "$(selected_pixels)" = 0 ] || fail "something is selected before the find"
xdotool key --window "$help" ctrl+f
xdotool type --window "$help" --delay 20 "preview"
xdotool key --window "$help" Return
poll "$E2E_TIMEOUT" eval '[ "$(selected_pixels)" -gt 50 ]' || fail "Find selected nothing on the page"
xdotool key --window "$help" Escape
xdotool key --window "$help" Escape
wait_gone "$help" || fail "Escape did not close the help window"

rm "$(dirname "$PROGRAM")/pictavo.hlp"
click_control "$main" Unit1 DocBtn
box="$(wait_window '^Help$')" || fail "no box for the missing help file"
read -r _ _ width height < <(client_area "$box")
expect_centred "the missing help file's box" "$box" "$width" "$height"
xdotool windowactivate --sync "$box" key Return
wait_gone "$box" || fail "the missing help file's box stayed"

code="$(click_exit "$main")"
[ "$code" = 0 ] || fail "exit code $code; log: $(cat "$E2E_TMP/program.log")"
echo "e2e help: passed"
