#!/usr/bin/env bash
# Whole-process timing of pictavo-render against libwmf's wmf2gd on the largest metafiles of the
# shared corpus, each drawn at the same size (pictavo-render's natural size; wmf2gd scaled to it)
# and written as PNG by both.
# Prints the best wall time of RUNS runs of each per file, and the totals.
# Usage: bench/wmf_vs_wmf2gd.sh [BUILD_DIR] [RUNS] [FILE.wmf...]  (default: the 10 largest of the
# corpus, at PICTAVO_CORPUS_DIR or else ../shared/corpus)
# wmf2gd comes with Debian's libwmf-bin (and its fonts with fonts-urw-base35).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
shift $(( $# < 2 ? $# : 2 ))
ours="$build/tools/pictavo-render"
corpus="${PICTAVO_CORPUS_DIR:-$root/../shared/corpus}/wmf"
[ -x "$ours" ] || { echo "missing $ours: build the pictavo-render target" >&2; exit 1; }
command -v wmf2gd >/dev/null || { echo "missing wmf2gd: apt-get install libwmf-bin fonts-urw-base35" >&2; exit 1; }
if [ $# -gt 0 ]; then
  files=("$@")
else
  [ -d "$corpus" ] || { echo "the shared corpus is not at $corpus; name the files instead" >&2; exit 1; }
  mapfile -t files < <(find "$corpus" -type f -iname '*.wmf' -printf '%s %p\n' | sort -rn | head -n 10 | cut -d' ' -f2-)
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

best() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local TIMEFORMAT=%R
    times+=("$({ time "$@" >/dev/null 2>&1; } 2>&1)")
  done
  printf '%s\n' "${times[@]}" | sort -n | head -n 1
}

total_ours=0
total_theirs=0
printf '%-60s %11s %10s %10s\n' "file" "size" "pictavo" "wmf2gd"
for file in "${files[@]}"; do
  cat "$file" >/dev/null  # into the page cache, for both alike
  size="$("$ours" "$file" 2>/dev/null)" || { echo "$file: pictavo-render cannot draw it, skipped"; continue; }
  w="${size%% x *}"
  h="${size##* x }"
  ours_time="$(best "$ours" "$file" "$work/ours.png")"
  theirs_time="$(best wmf2gd --maxwidth="$w" --maxheight="$h" --maxsize -o "$work/out.png" "$file")"
  printf '%-60s %11s %9ss %9ss\n' "${file#"$corpus"/}" "$w x $h" "$ours_time" "$theirs_time"
  total_ours="$(awk -v a="$total_ours" -v b="$ours_time" 'BEGIN { print a + b }')"
  total_theirs="$(awk -v a="$total_theirs" -v b="$theirs_time" 'BEGIN { print a + b }')"
done
echo "total: pictavo-render ${total_ours} s, wmf2gd ${total_theirs} s"
awk -v a="$total_ours" -v b="$total_theirs" 'BEGIN { if (a > 0) printf "wmf2gd takes %.2fx the time\n", b / a }'
