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

# Fails unless the window, frame included, covers the screen exactly.
expect_covers_screen() {
  local name="$1" id="$2" x y w h l r t b sw sh
  read -r x y w h < <(client_area "$id")
  read -r l r t b < <(frame_of "$id")
  read -r sw sh < <(screen_size)
  [ "$((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))" = "0,0 ${sw}x${sh}" ] ||
    fail "$name: frame at $((x - l)),$((y - t)), $((w + l + r))x$((h + t + b)); the screen is ${sw}x${sh}"
}

# Whether a rectangle X Y W H of a screenshot holds a pixel of the colour "R,G,B".
has_colour() {
  local shot="$1" x="$2" y="$3" w="$4" h="$5" rgb="$6"
  /usr/bin/convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 -unique-colors txt:- | grep -q "($rgb)"
}

# "W H" of a form's client area as its description gives it, in screen pixels.
form_client_size() {
  local form="$E2E_FORMS/$1.form" scale="${QT_SCALE_FACTOR:-1}"
  awk -v scale="$scale" '$1 == "ClientWidth" { w = $3 } $1 == "ClientHeight" { h = $3 } /^  object / { exit }
    END { print w * scale, h * scale }' "$form"
}
