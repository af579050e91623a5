#!/usr/bin/env bash
# What the window manager is told of each window: the modal forms (the about box, the
# configuration dialog), whose descriptions give them a dialog's border and no minimise or
# maximise box, are dialogs transient for the main window, which window managers keep above it
# and offer no such boxes (openbox still offers minimise on any window that is not a menu or a
# toolbar: a dialog minimised there comes back at once, with the main window); the main window
# is a normal window of its own.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/geometry_lib.sh"
program="$(realpath "$1")"

# The first of the window's types, the one a window manager goes by (the others are fallbacks).
window_type() { xprop -id "$1" _NET_WM_WINDOW_TYPE | sed -n 's/.*= //p' | cut -d, -f1; }
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p'; }
allowed_actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | sed -n 's/.*= //p'; }

# Fails unless the window is a dialog transient for the main window that cannot be maximised.
expect_owned_dialog() {
  local name="$1" id="$2" actions
  [ "$(window_type "$id")" = _NET_WM_WINDOW_TYPE_DIALOG ] || fail "$name: of type '$(window_type "$id")', not a dialog"
  (($(transient_for "$id") == main)) || fail "$name: transient for '$(transient_for "$id")', not the main window $main"
  poll "$E2E_TIMEOUT" test -n "$(allowed_actions "$id")" || fail "$name: openbox allowed it nothing"
  actions="$(allowed_actions "$id")"
  case "$actions" in
  *MAXIMIZE*) fail "$name: openbox offers $actions" ;;
  esac
}

start_with_pictures "$program" "$2"
[ "$(window_type "$main")" = _NET_WM_WINDOW_TYPE_NORMAL ] || fail "the main window is of type '$(window_type "$main")'"
[ -z "$(transient_for "$main")" ] || fail "the main window is transient for $(transient_for "$main")"

click_control "$main" Unit1 RzLabel1
about="$(wait_window '^About\.\.\.$')" || fail "no about box"
expect_owned_dialog "about box" "$about"
xdotool windowminimize "$about"
sleep 0.5
poll "$E2E_TIMEOUT" window_viewable "$about" || fail "the about box stayed minimised"
poll "$E2E_TIMEOUT" window_viewable "$main" || fail "the main window stayed minimised with the about box"
xdotool windowactivate --sync "$about" key Return
wait_gone "$about" || fail "the about box stayed"

click_control "$main" Unit1 ColorBtn
dialog="$(wait_window '^Configuration$')" || fail "no configuration dialog"
expect_owned_dialog "configuration dialog" "$dialog"
xdotool key Escape
wait_gone "$dialog" || fail "the configuration dialog stayed"

# Shown a second time, still so.
click_control "$main" Unit1 RzLabel1
about="$(wait_window '^About\.\.\.$')" || fail "no about box the second time"
expect_owned_dialog "about box, again" "$about"
xdotool key Return
wait_gone "$about" || fail "the about box stayed"
[ "$(click_exit "$main")" = 0 ] || fail "Exit did not end the program with 0"
echo "e2e window types: passed"
