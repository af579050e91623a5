#!/usr/bin/env bash
# The real program under Xvfb: Exit's save fails on a full disk, on a read-only settings file, on
# a settings file that is a directory and in a folder deleted while the program ran. Each time the
# error box shows while the program still runs, the program ends with 0 once the box is closed,
# and the old file stays as it was, with no temporary file beside it. The box sits in the middle
# of the screen, frame included, as the forms do.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/geometry_lib.sh"
program="$1"
start_x 1024x768

printf '; mine\r\n[Dialog]\r\nBkgColor=3\r\nFilter=ICO\r\n' >"$E2E_TMP/old.ini"
box_title='^Pictavo \{BMP, WMF, ICO\}$'

# Clicks Exit on the main window and answers the error box that follows; NAME names its
# screenshot.
exit_through_the_box() {
  local name="$1" box code
  click_control "$main" Unit1 ExitBtn
  box="$(wait_window "$box_title")" || fail "$name: no error box; log: $(cat "$E2E_TMP/program.log")"
  [ ! -s "$E2E_TMP/exit-code" ] || fail "$name: the program ended with the box on the screen"
  local width height
  read -r _ _ width height < <(client_area "$box")
  expect_centred "$name: the error box" "$box" "$width" "$height"
  screenshot "failed-save-$name" root >/dev/null
  xdotool windowactivate --sync "$box" key Return
  code="$(wait_exit)"
  [ "$code" = 0 ] || fail "$name: exit code $code after the box; log: $(cat "$E2E_TMP/program.log")"
}

# Its settings file and the names of the folder beside it must be what they were.
check_kept() {
  local name="$1" file="$2" listing="$3"
  cmp -s "$file" "$E2E_TMP/old.ini" || fail "$name: the settings file changed: $(cat -A "$file")"
  ! grep -q '\.tmp$' <<<"$listing" || fail "$name: a temporary file is left: $listing"
}

# A full disk: the program runs from a small tmpfs of its own (in a mount namespace of its own,
# mapped to root where the test is not), filled up once the program and its settings are on it.
# What the disk holds afterwards is copied out before the namespace goes.
mkdir -p "$E2E_TMP/full" "$E2E_TMP/full-out" "$E2E_TMP/home"
as_root=()
[ "$(id -u)" = 0 ] || as_root=(--user --map-root-user)
size=$(($(stat -c %s "$program") / 1024 + 1024))
export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config" XDG_DATA_HOME="$E2E_TMP/home/.local/share"
export PICTAVO_DRIVES="C=$HOME;Z=/"
rm -f "$E2E_TMP/exit-code"
(cd "$HOME" && unshare "${as_root[@]}" --mount --propagation private bash -c '
  disk="$1" out="$4"
  mount -t tmpfs -o "size=$3k" tmpfs "$disk" || exit 90
  cp "$2" "$disk/pictavo" && cp "$5" "$disk/pictavo.ini" || exit 91
  dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
  "$disk/pictavo"
  code=$?
  cp "$disk/pictavo.ini" "$out/pictavo.ini"
  ls -A "$disk" >"$out/listing"
  exit $code' _ "$E2E_TMP/full" "$program" "$size" "$E2E_TMP/full-out" "$E2E_TMP/old.ini"
  echo $? >"$E2E_TMP/exit-code") >"$E2E_TMP/program.log" 2>&1 &
wait_main_window
exit_through_the_box full-disk
check_kept full-disk "$E2E_TMP/full-out/pictavo.ini" "$(cat "$E2E_TMP/full-out/listing")"

# The others run the copy of the program in a folder of the test's own.
folder() { dirname "$PROGRAM"; }

start_program "$program"
wait_main_window
cp "$E2E_TMP/old.ini" "$(folder)/pictavo.ini"
chmod a-w "$(folder)/pictavo.ini"
exit_through_the_box read-only
check_kept read-only "$(folder)/pictavo.ini" "$(ls -A "$(folder)")"
chmod u+w "$(folder)/pictavo.ini"
rm "$(folder)/pictavo.ini"

start_program "$program"
wait_main_window
mkdir "$(folder)/pictavo.ini"
exit_through_the_box directory
[ -d "$(folder)/pictavo.ini" ] && [ -z "$(ls -A "$(folder)/pictavo.ini")" ] || fail "directory: the directory changed"
! ls -A "$(folder)" | grep -q '\.tmp$' || fail "directory: a temporary file is left"
rmdir "$(folder)/pictavo.ini"

start_program "$program"
wait_main_window
rm -rf "$(folder)"
exit_through_the_box deleted-folder
[ ! -e "$(folder)" ] || fail "deleted folder: the folder came back"

echo "e2e failed save: passed"
