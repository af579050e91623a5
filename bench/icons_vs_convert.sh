#!/usr/bin/env bash
# Whole-process timing of pictavo-render against ImageMagick (/usr/bin/convert FILE null:) over
# every icon of the shared corpus, one process a file, decoding only. Prints the best total wall
# time of RUNS passes of each. Usage: bench/icons_vs_convert.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
ours="$build/tools/pictavo-render"
corpus="$root/../shared/corpus"
[ -x "$ours" ] || { echo "missing $ours: build the pictavo-render target" >&2; exit 1; }
[ -x /usr/bin/convert ] || { echo "missing /usr/bin/convert: apt-get install imagemagick" >&2; exit 1; }
[ -d "$corpus" ] || { echo "the shared corpus is not at $corpus" >&2; exit 1; }
mapfile -t icons < <(find "$corpus" -type f -iname '*.ico' | sort)
cat "${icons[@]}" >/dev/null  # into the page cache, for both alike

convert_null() { /usr/bin/convert "$1" null:; }

pass() {
  local TIMEFORMAT=%R
  { time for icon in "${icons[@]}"; do "$@" "$icon" >/dev/null 2>&1 || true; done; } 2>&1
}
best() {
  for ((i = 0; i < runs; i++)); do pass "$@"; done | sort -n | head -n 1
}
ours_time="$(best "$ours")"
theirs_time="$(best convert_null)"
echo "${#icons[@]} icons: pictavo-render ${ours_time} s, ImageMagick ${theirs_time} s" \
  "$(awk -v a="$ours_time" -v b="$theirs_time" 'BEGIN { if (b > 0) printf "(%.2fx ImageMagick'"'"'s time)", a / b }')"
