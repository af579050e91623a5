#!/usr/bin/env bash
# Not part of the test command: ROUNDS (default 200) runs of the real program under Xvfb, each
# killed (SIGKILL) at a random moment around a click on Exit. The settings file
# holds codes the save writes differently (BkgColor=03 is saved as 3), so that each kill leaves
# the old file, the new one or a torn one; after a kill that leaves a temporary file, the next
# start must remove it. Prints the counts; fails on a torn file or a temporary file that the next
# start left.
#   scripts/exit_kills.sh [ROUNDS]
set -euo pipefail
rounds="${1:-200}"
cd "$(dirname "$0")/.."
./scripts/build.sh pictavo make_pictures >/dev/null
program="$(pwd)/build/app/pictavo"
source tests/e2e/lib.sh

start_x 1024x768
printf '[Dialog]\r\nBkgColor=03\r\nBdrColor=09\r\nHints=01\r\nDrive=.\r\nDirectory=.\r\nFilter=WMF\r\n' >"$E2E_TMP/old.ini"
printf '[Dialog]\r\nBkgColor=3\r\nBdrColor=9\r\nHints=1\r\nDrive=.\r\nDirectory=.\r\nFilter=WMF\r\n' >"$E2E_TMP/new.ini"
# The program runs in start_program's subshell: the kill goes to it, the subshell's child.
kill_program() { pkill -KILL -P "$PROGRAM_PID" 2>/dev/null || true; wait_exit 5 >/dev/null; }
temporaries() { find "$(dirname "$PROGRAM")" -maxdepth 1 -name '.pictavo.ini.*.tmp' | wc -l; }

kept=0 saved=0 torn=0 left=0
for ((round = 0; round < rounds; round++)); do
  start_program "$program"
  ini="$(dirname "$PROGRAM")/pictavo.ini"
  cp "$E2E_TMP/old.ini" "$ini"
  wait_main_window
  # The click waits 0.1 s over the button before it presses: the kill is on its way meanwhile.
  (sleep "$(printf 0.%03d $((85 + RANDOM % 45)))"; pkill -KILL -P "$PROGRAM_PID" 2>/dev/null) &
  click_control "$main" Unit1 ExitBtn
  wait $! || true
  kill_program
  if cmp -s "$ini" "$E2E_TMP/old.ini"; then kept=$((kept + 1))
  elif cmp -s "$ini" "$E2E_TMP/new.ini"; then saved=$((saved + 1))
  else torn=$((torn + 1)); echo "round $round: torn: $(cat -A "$ini")" >&2
  fi
  if (($(temporaries) > 0)); then
    left=$((left + 1))
    start_program "$program"
    wait_main_window
    (($(temporaries) == 0)) || fail "round $round: the next start left $(temporaries) temporary file(s)"
    kill_program
  fi
  wait_no_window '^Pictavo' 10 || true
done
echo "$rounds kills during Exit: $kept old files, $saved new ones, $torn torn;" \
  "$left left a temporary file, each removed by the next start"
((torn == 0)) || exit 1
