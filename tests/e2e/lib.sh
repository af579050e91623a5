# Shared steps of the end-to-end tests: a private desktop session (an X server, a window manager, a
# D-Bus session bus with the accessibility bus that desktops start), the program started with a
# temporary home, windows found by title, clicks and screenshots.
#
# Nothing here sleeps for a fixed time to let the program catch up: every step waits for what it
# needs (a window, a title, a pixel) up to a timeout. Timeouts are generous so that the tests pass
# on a machine several times slower than a developer's; E2E_TIMEOUT (seconds, default 30) sets
# the default of every wait.
set -euo pipefail

E2E_TMP="$(mktemp -d)"
E2E_PIDS=()
E2E_ARTIFACTS="${E2E_ARTIFACTS:-$E2E_TMP/artifacts}"
E2E_TIMEOUT="${E2E_TIMEOUT:-30}"
E2E_FORMS="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../forms" && pwd)"
mkdir -p "$E2E_ARTIFACTS"

E2E_MAIN_PID=$BASHPID

# The developer's own session bus is never the test's: each display gets a bus of its own.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

# Ends what this shell started. A subshell that starts servers of its own, such as a test's
# "( start_x ... )" at another depth, does not inherit the EXIT trap: start_x sets it again there,
# and only the test's own shell removes the temporary folder.
e2e_cleanup() {
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$BASHPID" = "$E2E_MAIN_PID" ]; then rm -rf "$E2E_TMP"; fi
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs COMMAND... every tenth of a second until it succeeds or TIMEOUT seconds have passed.
poll() {
  local timeout="$1"; shift
  local deadline=$((SECONDS + timeout))
  while :; do
    "$@" && return 0
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Starts Xvfb on a free display at WIDTHxHEIGHT (default 1024x768), E2E_DEPTH bits deep (default
# 24), and openbox on it. Xvfb picks the display itself (it takes the lock file atomically), so
# tests that run at the same time, here or in another checkout, never share a server. -noreset:
# without it the server resets when its last client leaves (the probe below), and a client that
# connects meanwhile is refused.
start_x() {
  local size="${1:-1024x768}"
  trap e2e_cleanup EXIT
  # Gone before the server starts: a second server in one test must not be read as the first.
  rm -f "$E2E_TMP/display"
  Xvfb -displayfd 3 -screen 0 "${size}x${E2E_DEPTH:-24}" -nolisten tcp -noreset 3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  poll "$E2E_TIMEOUT" grep -qs '[0-9]' "$E2E_TMP/display" || fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
  export DISPLAY=":$(tr -dc 0-9 <"$E2E_TMP/display")"
  poll "$E2E_TIMEOUT" xdpyinfo >/dev/null 2>&1 || fail "Xvfb does not answer: $(cat "$E2E_TMP/xvfb.log")"
  openbox >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  poll "$E2E_TIMEOUT" window_manager_running || fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
  start_session_bus
}

# Starts a D-Bus session bus for the display, as a desktop session does when one logs in (the same
# configuration that dbus-run-session uses), and on it the accessibility bus, which desktops start
# at log-in as well (at-spi2-core's autostart entry). Every program started later talks to this
# bus; a missing bus or accessibility service fails the test. With E2E_SCREEN_READER=1 a screen
# reader is announced as running, which turns the toolkit's accessibility bridge on.
start_session_bus() {
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  rm -f "$E2E_TMP/bus"
  dbus-daemon --session --nofork --print-address=3 3>"$E2E_TMP/bus" >"$E2E_TMP/dbus.log" 2>&1 &
  E2E_PIDS+=($!)
  poll "$E2E_TIMEOUT" grep -qs . "$E2E_TMP/bus" || fail "no session bus: $(cat "$E2E_TMP/dbus.log")"
  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$E2E_TMP/bus")"
  export DBUS_SESSION_BUS_ADDRESS
  dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR || fail "the session bus took no environment"
  a11y_bus_call org.a11y.Bus.GetAddress >/dev/null || fail "no accessibility bus: $(cat "$E2E_TMP/dbus.log")"
  if [ "${E2E_SCREEN_READER:-0}" = 1 ]; then
    a11y_bus_call org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null ||
      fail "the accessibility bus did not take the screen reader's state"
  fi
}

# Calls a method of the accessibility bus's launcher on the session bus; prints the reply.
a11y_bus_call() { dbus-send --session --print-reply --reply-timeout=$((E2E_TIMEOUT * 1000)) --dest=org.a11y.Bus /org/a11y/bus "$@"; }

# A window manager announces itself through _NET_SUPPORTING_WM_CHECK on the root window.
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts a copy of the program (so that its settings file is the test's own) with a temporary
# home and drive table, and the arguments after the first; its pid in PROGRAM_PID, the copy's
# path in PROGRAM.
start_program() {
  mkdir -p "$E2E_TMP/program"
  if [ ! -x "$E2E_TMP/program/pictavo" ]; then
    cp "$1" "$E2E_TMP/program/pictavo"
    cp "$(dirname "$1")/pictavo.hlp" "$E2E_TMP/program/" 2>/dev/null || true
  fi
  PROGRAM="$E2E_TMP/program/pictavo"
  local program="$PROGRAM"
  export HOME="$E2E_TMP/home"
  mkdir -p "$HOME"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export PICTAVO_DRIVES="${PICTAVO_DRIVES:-C=$HOME;Z=/}"
  # The exit code goes to a file: a command substitution cannot wait for this background job.
  rm -f "$E2E_TMP/exit-code"
  shift
  (cd "$HOME" && "$program" "$@"; echo $? >"$E2E_TMP/exit-code") >"$E2E_TMP/program.log" 2>&1 &
  PROGRAM_PID=$!
}

# Waits for the main window of a program just started and for the splash screen to go, so that
# clicks reach the main window; its id goes to main.
wait_main_window() {
  main="$(wait_window '^Pictavo   \{')" || fail "no main window; log: $(cat "$E2E_TMP/program.log")"
  poll "$E2E_TIMEOUT" splash_gone || fail "the splash screen did not go"
}

# Starts the X server and the program with C:\PICTURES holding a bitmap, an icon and a metafile
# (written by the make_pictures tool); waits for the main window, whose id goes to main.
start_with_pictures() {
  start_x "${E2E_SCREEN:-1024x768}"
  mkdir -p "$E2E_TMP/home/PICTURES"
  "$2" "$E2E_TMP/home/PICTURES"
  start_program "$1"
  wait_main_window
}

# xdotool search with its arguments; prints the ids found. A window destroyed while xdotool
# walks the tree makes it stop with an X error and no answer, which would read as "no such
# window": then it asks again.
search_windows() {
  local out err
  for _ in $(seq 50); do
    err="$E2E_TMP/search.err"
    out="$(xdotool search "$@" 2>"$err")" || true
    grep -q 'X Error' "$err" || { [ -z "$out" ] || echo "$out"; return 0; }
    sleep 0.02
  done
  fail "xdotool search $* keeps failing: $(cat "$err")"
}

# The ids of the visible windows whose title matches the extended regular expression.
windows_named() { search_windows --onlyvisible --name "$1"; }

# Waits until a window whose title matches the regular expression exists; prints its id.
wait_window() {
  local pattern="$1" timeout="${2:-$E2E_TIMEOUT}" id
  local deadline=$((SECONDS + timeout))
  while :; do
    id="$(windows_named "$pattern" | head -n 1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Waits until exactly COUNT visible windows have a title matching the pattern.
wait_window_count() {
  local pattern="$1" count="$2" timeout="${3:-$E2E_TIMEOUT}"
  poll "$timeout" window_count_is "$pattern" "$count"
}
window_count_is() { [ "$(windows_named "$1" | grep -c .)" = "$2" ]; }

# Waits until no visible window matches the pattern.
wait_no_window() { wait_window_count "$1" 0 "${2:-$E2E_TIMEOUT}"; }

window_title() { xdotool getwindowname "$1"; }

# Waits until the title of a window matches the extended regular expression; on a timeout, says
# what the title was instead.
wait_title() {
  local window="$1" pattern="$2" timeout="${3:-$E2E_TIMEOUT}"
  poll "$timeout" title_matches "$window" "$pattern" && return 0
  echo "the title of window $window is '$(window_title "$window" 2>/dev/null)', not /$pattern/" >&2
  return 1
}
title_matches() { window_title "$1" 2>/dev/null | grep -Eq -- "$2"; }

# Waits until a window is no longer on the screen: hidden or destroyed.
wait_gone() {
  local window="$1" timeout="${2:-$E2E_TIMEOUT}"
  poll "$timeout" window_not_viewable "$window"
}
window_not_viewable() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# The program's visible override-redirect windows: the list of an open combo box, a tool hint,
# the splash screen.
popups() {
  local id
  for id in $(search_windows --onlyvisible --class pictavo); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$id"
  done
  return 0
}
has_popup() { [ -n "$(popups)" ]; }

# Waits until the program shows a popup window; prints its id.
wait_popup() {
  poll "${1:-$E2E_TIMEOUT}" has_popup || return 1
  popups | head -n 1
}

# The ids of the visible windows of the splash screen's size (read from its form description).
splash_windows() {
  local scale="${QT_SCALE_FACTOR:-1}" width height id
  width="$(awk '$1 == "ClientWidth" { print $3 * '"$scale"'; exit }' "$E2E_FORMS/Splash.form")"
  height="$(awk '$1 == "ClientHeight" { print $3 * '"$scale"'; exit }' "$E2E_FORMS/Splash.form")"
  for id in $(search_windows --onlyvisible --class pictavo); do
    [ "$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')" = "${width}x${height}" ] &&
      echo "$id"
  done
  return 0
}
splash_visible() { [ -n "$(splash_windows)" ]; }
splash_gone() { ! splash_visible; }

# The rectangle of a control in the client area of its window, as "left top width height" in
# screen pixels, read from the form description: FORM is the description's name (Unit1 for
# forms/Unit1.form), CONTROL the control's name. A control's Left and Top count from its parent's
# client area, which a single-line panel border moves in by one pixel; the form's own Left and
# Top place the window and do not count. Scaled by QT_SCALE_FACTOR when that is set.
control_rect() {
  local form="$E2E_FORMS/$1.form" control="$2"
  [ -f "$form" ] || fail "no form description $form"
  awk -v want="$control" -v scale="${QT_SCALE_FACTOR:-1}" '
    /^ *object / {
      depth++; name[depth] = $2; sub(/:$/, "", name[depth]); if ($3 == "") name[depth] = ""
      left[depth] = top[depth] = width[depth] = height[depth] = inset[depth] = 0; next
    }
    /^ *end$/ {
      if (name[depth] == want) {
        x = left[depth]; y = top[depth]
        for (k = 2; k < depth; k++) { x += left[k] + inset[k]; y += top[k] + inset[k] }
        printf "%d %d %d %d\n", x * scale, y * scale, width[depth] * scale, height[depth] * scale
        found = 1; exit
      }
      depth--; next
    }
    $1 == "Left" { left[depth] = $3 }
    $1 == "Top" { top[depth] = $3 }
    $1 == "Width" { width[depth] = $3 }
    $1 == "Height" { height[depth] = $3 }
    $1 == "BorderStyle" && $3 == "bsSingle" { inset[depth] = 1 }
    END { if (!found) exit 1 }
  ' "$form" || fail "no control $control in $form"
}

# The centre of a control (see control_rect), as "x y".
control_centre() {
  local rect x y w h
  rect="$(control_rect "$1" "$2")" || exit 1
  read -r x y w h <<<"$rect"
  echo "$((x + w / 2)) $((y + h / 2))"
}

# Clicks the centre of a control, found by control_centre: WINDOW FORM CONTROL [BUTTON].
click_control() {
  local centre x y
  centre="$(control_centre "$2" "$3")" || exit 1
  read -r x y <<<"$centre"
  click_at "$1" "$x" "$y" "${4:-1}"
}

# Clicks at a point of a window's client area (button 1 by default).
click_at() {
  local window="$1" x="$2" y="$3" button="${4:-1}"
  xdotool mousemove --window "$window" "$x" "$y" sleep 0.1 click "$button"
}

double_click_at() {
  local window="$1" x="$2" y="$3"
  xdotool mousemove --window "$window" "$x" "$y" sleep 0.1 click --repeat 2 --delay 80 1
}

# Ends the program through the main window's Exit button; prints its exit code.
click_exit() {
  click_control "$1" Unit1 ExitBtn
  wait_exit
}

# Saves a PNG of a window (or the whole screen) into the artifacts folder; prints its path.
screenshot() {
  local name="$1" window="${2:-root}"
  /usr/bin/import -silent -window "$window" "$E2E_ARTIFACTS/$name.png"
  echo "$E2E_ARTIFACTS/$name.png"
}

# The colour of one pixel of a saved screenshot, as "r,g,b".
pixel() {
  /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Waits until the pixel at X,Y of a window (or root) has the colour "r,g,b"; on a timeout, says
# which colour it had.
wait_pixel() {
  local window="$1" x="$2" y="$3" colour="$4" timeout="${5:-$E2E_TIMEOUT}"
  poll "$timeout" pixel_is "$window" "$x" "$y" "$colour" && return 0
  echo "the pixel at $x,$y of window $window is $(pixel "$E2E_ARTIFACTS/pixel-probe.png" "$x" "$y"), not $colour" >&2
  return 1
}
pixel_is() {
  screenshot pixel-probe "$1" >/dev/null 2>&1 || return 1
  [ "$(pixel "$E2E_ARTIFACTS/pixel-probe.png" "$2" "$3")" = "$4" ]
}

# Waits for the program to end; prints its exit code, or "timeout".
wait_exit() {
  local timeout="${1:-$E2E_TIMEOUT}"
  if poll "$timeout" test -s "$E2E_TMP/exit-code"; then cat "$E2E_TMP/exit-code"; else echo timeout; fi
}
