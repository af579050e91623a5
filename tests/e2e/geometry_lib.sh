# Window geometry as the X server has it: client areas, the window manager's frame, the screen.
# Sourced after lib.sh.

# "X Y W H" of a window's client area on the screen.
client_area() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /^  Width/ {w=$2} /^  Height/ {h=$2} END {print x, y, w, h}'
}

# "LEFT RIGHT TOP BOTTOM" of the frame the window manager put round a window (0 0 0 0 for none).
frame_of() {
  local extents
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)"
  echo "${extents:-0 0 0 0}"
}

# "W H" of the screen.
screen_size() { xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p'; }

# Fails unless the window's client area is W x H and the whole window, frame included, sits in
# the middle of the screen.
expect_centred() {
  local name="$1" id="$2" want_w="$3" want_h="$4"
  local x y w h l r t b sw sh
  read -r x y w h < <(client_area "$id")
  read -r l r t b < <(frame_of "$id")
  read -r sw sh < <(screen_size)
  [ "$w x $h" = "$want_w x $want_h" ] || fail "$name: client area $w x $h, not $want_w x $want_h"
  local outer_x=$(((sw - (w + l + r)) / 2)) outer_y=$(((sh - (h + t + b)) / 2))
  [ "$x,$y" = "$((outer_x + l)),$((outer_y + t))" ] ||
    fail "$name: client area at $x,$y; centred with its frame ($l $r $t $b) it is at $((outer_x + l)),$((outer_y + t))"
}

# Fails unless the window, frame included, covers the screen: exactly, or to within SLACK pixels
# at each edge (at a scale factor the frame's logical size is rounded).
expect_covers_screen() {
  local name="$1" id="$2" slack="${3:-0}" x y w h l r t b sw sh
  read -r x y w h < <(client_area "$id")
  read -r l r t b < <(frame_of "$id")
  read -r sw sh < <(screen_size)
  local left=$((x - l)) top=$((y - t)) right=$((x + w + r)) bottom=$((y + h + b))
  ((left >= 0 && left <= slack && top >= 0 && top <= slack && right <= sw && right >= sw - slack &&
    bottom <= sh && bottom >= sh - slack)) ||
    fail "$name: frame from $left,$top to $right,$bottom; the screen is ${sw}x${sh}"
}

# Fails unless the whole window, frame included, lies on the screen.
expect_on_screen() {
  local name="$1" id="$2" x y w h l r t b sw sh
  read -r x y w h < <(client_area "$id")
  read -r l r t b < <(frame_of "$id")
  read -r sw sh < <(screen_size)
  ((x - l >= 0 && y - t >= 0 && x + w + r <= sw && y + h + b <= sh)) ||
    fail "$name: frame from $((x - l)),$((y - t)) to $((x + w + r)),$((y + h + b)) is not on the ${sw}x${sh} screen"
}

window_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Whether the pixel at X,Y of a window differs from "r,g,b" (see pixel_is).
pixel_is_not() { ! pixel_is "$@"; }

# Whether a rectangle X Y W H of a screenshot holds a pixel of the colour "R,G,B".
has_colour() {
  local shot="$1" x="$2" y="$3" w="$4" h="$5" rgb="$6"
  # grep reads to the end: with -q it would stop at the first match, and the pipe's failure
  # (convert's broken pipe) would read as "not found".
  /usr/bin/convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 -unique-colors txt:- | grep "($rgb)" >/dev/null
}

# The width of the yellow (255,255,0) pixels in a rectangle X Y W H of a screenshot, from the
# leftmost to the rightmost; 0 for none.
yellow_width() {
  local shot="$1" x="$2" y="$3" w="$4" h="$5"
  /usr/bin/convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- |
    awk -F'[,:]' '/\(255,255,0\)/ { if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1 }
      END { print (min == "") ? 0 : max - min + 1 }'
}

# "W H" of a form's client area as its description gives it, in screen pixels.
form_client_size() {
  local form="$E2E_FORMS/$1.form" scale="${QT_SCALE_FACTOR:-1}"
  awk -v scale="$scale" '$1 == "ClientWidth" { w = $3 } $1 == "ClientHeight" { h = $3 } /^  object / { exit }
    END { print w * scale, h * scale }' "$form"
}

# Chooses C:\PICTURES\bird.bmp in the main window and opens the enlarged view of it; prints the
# view's id.
open_bird_view() {
  local main="$1" scale="${QT_SCALE_FACTOR:-1}" left top
  read -r left top _ _ < <(control_rect Unit1 DirectoryListBox1)
  double_click_at "$main" $((left + 40)) $((top + (2 + 16 + 8) * scale))
  read -r left top _ _ < <(control_rect Unit1 FileListBox1)
  click_at "$main" $((left + 40)) $((top + (2 + 8) * scale))
  wait_title "$main" '^bird\.bmp 640 x 480$' || fail "no bitmap chosen: '$(window_title "$main")'"
  click_control "$main" Unit1 Image1
  wait_window_count '^bird\.bmp 640 x 480$' 2 || fail "no enlarged view"
  windows_named '^bird\.bmp 640 x 480$' | grep -v "^$main$" | head -n 1
}
