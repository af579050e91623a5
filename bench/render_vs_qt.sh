#!/usr/bin/env bash
# Whole-process timing of pictavo-render against qt_render_reference (the same program on
# QImageReader), both decoding an 8192 x 8192 .BMP without writing a PNG: 24-bit, then 8-bit
# paletted. Prints the best wall time of RUNS runs of each. Usage: bench/render_vs_qt.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-5}"
ours="$build/tools/pictavo-render"
qt="$build/bench/qt_render_reference"
for program in "$ours" "$qt"; do
  [ -x "$program" ] || { echo "missing $program: build the pictavo-render and qt_render_reference targets" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# File header, then a 40-byte info header for 8192 x 8192, BI_RGB; then the colour table, if any,
# and noise for the pixels. The sizes are spelled out little-endian.
printf 'BM\x36\x00\x00\x0c\x00\x00\x00\x00\x36\x00\x00\x00' >"$work/rgb24.bmp"
printf '\x28\x00\x00\x00\x00\x20\x00\x00\x00\x20\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00' >>"$work/rgb24.bmp"
printf '\x00\x00\x00\x0c\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >>"$work/rgb24.bmp"
head -c $((8192 * 8192 * 3)) /dev/urandom >>"$work/rgb24.bmp"
printf 'BM\x36\x04\x00\x04\x00\x00\x00\x00\x36\x04\x00\x00' >"$work/pal8.bmp"
printf '\x28\x00\x00\x00\x00\x20\x00\x00\x00\x20\x00\x00\x01\x00\x08\x00\x00\x00\x00\x00' >>"$work/pal8.bmp"
printf '\x00\x00\x00\x04\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00' >>"$work/pal8.bmp"
head -c $((1024 + 8192 * 8192)) /dev/urandom >>"$work/pal8.bmp"

best() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local TIMEFORMAT=%R
    times+=("$({ time "$1" "$2" >/dev/null; } 2>&1)")
  done
  printf '%s\n' "${times[@]}" | sort -n | head -n 1
}

for picture in rgb24 pal8; do
  file="$work/$picture.bmp"
  cat "$file" >/dev/null  # into the page cache, for both alike
  ours_time="$(best "$ours" "$file")"
  qt_time="$(best "$qt" "$file")"
  echo "$picture: pictavo-render ${ours_time} s, qt_render_reference ${qt_time} s ($("$ours" "$file"))" \
    "$(awk -v a="$ours_time" -v b="$qt_time" 'BEGIN { if (a > 0) printf "(QImageReader takes %.1fx the time)", b / a }')"
done
