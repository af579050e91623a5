# Shared steps of the end-to-end tests: a private X server with a window manager, the program
# started with a temporary home, windows found by title, clicks and screenshots.
set -euo pipefail

E2E_TMP="$(mktemp -d)"
E2E_PIDS=()
E2E_ARTIFACTS="${E2E_ARTIFACTS:-$E2E_TMP/artifacts}"
mkdir -p "$E2E_ARTIFACTS"

e2e_cleanup() {
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display at WIDTHxHEIGHT (default 1024x768) and openbox on it.
start_x() {
  local size="${1:-1024x768}"
  local n
  for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then break; fi
  done
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 "${size}x24" -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
  openbox >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  sleep 0.5
}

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

# Starts the X server and the program with C:\PICTURES holding a bitmap, an icon and a metafile
# (written by the make_pictures tool); waits for the main window, whose id goes to main.
start_with_pictures() {
  start_x "${E2E_SCREEN:-1024x768}"
  mkdir -p "$E2E_TMP/home/PICTURES"
  "$2" "$E2E_TMP/home/PICTURES"
  start_program "$1"
  main="$(wait_window '^Pictavo   \{')" || fail "no main window"
  sleep 1
}

# Waits until a window whose title matches the regular expression exists; prints its id.
wait_window() {
  local pattern="$1" timeout="${2:-20}" id=""
  for _ in $(seq $((timeout * 10))); do
    id="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits until no visible window matches the pattern.
wait_no_window() {
  local pattern="$1" timeout="${2:-10}"
  for _ in $(seq $((timeout * 10))); do
    xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

window_title() { xdotool getwindowname "$1"; }

# Clicks at a point of a window's client area (button 1 by default).
click_at() {
  local window="$1" x="$2" y="$3" button="${4:-1}"
  xdotool mousemove --window "$window" "$x" "$y" sleep 0.1 click "$button"
  sleep 0.3
}

double_click_at() {
  local window="$1" x="$2" y="$3"
  xdotool mousemove --window "$window" "$x" "$y" sleep 0.1 click --repeat 2 --delay 80 1
  sleep 0.4
}

# Saves a PNG of a window (or the whole screen) into the artifacts folder.
screenshot() {
  local name="$1" window="${2:-root}"
  if [ "$window" = root ]; then
    # xwd pastes the screen together window by window and can show a covered window's black over
    # the one above it; import reads the screen as it is.
    /usr/bin/import -silent -window root "$E2E_ARTIFACTS/$name.png"
  else
    xwd -id "$window" -silent | /usr/bin/convert xwd:- "$E2E_ARTIFACTS/$name.png"
  fi
  echo "$E2E_ARTIFACTS/$name.png"
}

# The colour of one pixel of a saved screenshot, as "r,g,b".
pixel() {
  /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Waits for the program to end; prints its exit code.
wait_exit() {
  local timeout="${1:-10}"
  for _ in $(seq $((timeout * 10))); do
    if [ -s "$E2E_TMP/exit-code" ]; then
      cat "$E2E_TMP/exit-code"
      return 0
    fi
    sleep 0.1
  done
  echo timeout
}
