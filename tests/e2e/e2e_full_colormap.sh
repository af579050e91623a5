#!/usr/bin/env bash
# A 256-colour display whose colormap another program has filled (with a grey ramp, as a
# program with a colour cube of its own leaves it): the program cannot allocate its palette and
# draws with the nearest colours the colormap holds, never a black window; the view shows the
# picture and the program ends normally.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/geometry_lib.sh"
program="$(realpath "$1")" pictures="$(realpath "$2")"
fill="$(dirname "$pictures")/fill_colormap"

export E2E_DEPTH=8
start_x 1024x768
mkfifo "$E2E_TMP/hold"
"$fill" <"$E2E_TMP/hold" >"$E2E_TMP/taken" 2>&1 &
E2E_PIDS+=($!)
# The filler holds its cells until this end of its input closes, when the test ends.
exec 9>"$E2E_TMP/hold"
poll "$E2E_TIMEOUT" grep -qs '^[0-9]' "$E2E_TMP/taken" || fail "the colormap was not filled: $(cat "$E2E_TMP/taken")"
(($(cat "$E2E_TMP/taken") >= 100)) || fail "only $(cat "$E2E_TMP/taken") cells were free"

mkdir -p "$E2E_TMP/home/PICTURES"
"$pictures" "$E2E_TMP/home/PICTURES"
start_program "$program"
wait_main_window

# "R G B" of the commonest colour in a rectangle X Y W H of a screenshot.
commonest() {
  /usr/bin/convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 -format %c histogram:info: |
    sort -rn | head -n 1 | sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/'
}

shot="$(screenshot main "$main")"
# The maroon panel's strip left of the preview's frame.
read -r left top width height < <(control_rect Unit1 Panel1)
read -r frame _ _ _ < <(control_rect Unit1 Panel2)
read -r r g b < <(commonest "$shot" $((left + 4)) $((top + 4)) $((frame - left - 8)) $((height - 8)))
((r > g + 40 && r > b + 40)) || fail "the maroon panel is drawn in $r,$g,$b"
read -r left top width height < <(control_rect Unit1 Image1)
read -r r g b < <(commonest "$shot" "$left" "$top" "$width" "$height")
((r == g && g == b && r >= 0x90 && r <= 0xF0)) || fail "the silver preview is drawn in $r,$g,$b"
read -r left top width height < <(control_rect Unit1 FileListBox1)
has_colour "$shot" $((left + 4)) $((top + 4)) $((width - 8)) $((height - 8)) 255,255,255 || fail "the file list is not white"

view="$(open_bird_view "$main")"
shot="$(screenshot view "$view")"
read -r x y w h < <(client_area "$view")
has_colour "$shot" 0 0 "$w" "$h" 255,255,0 || fail "the view does not show the bird's yellow"
xdotool key Escape
wait_gone "$view" || fail "Escape did not hide the view"
[ "$(click_exit "$main")" = 0 ] || fail "Exit did not end the program with 0; log: $(cat "$E2E_TMP/program.log")"
exec 9>&-
echo "e2e full colormap: passed"
