#!/usr/bin/env bash
# pictavo-render drawing many metafiles in one run, against libwmf's wmf2gd run once a file and
# against one LibreOffice (soffice --headless --convert-to png) over all of them; and the PNG
# writer against drawing alone. Every figure is the best wall time of RUNS runs, all taken in this
# one run of the script, and each comparison is printed as a ratio (pictavo-render's time over
# the other's: below 1 is faster).
#   1. the shared corpus's metafiles at their natural size (wmf2gd asked for the same size), and
#      against soffice, which draws each on a 794 x 1123 page;
#   2. the same at soffice's page size (--size 794x1123; wmf2gd drawing each at the same size);
#   3. the 10 smallest files, against wmf2gd at their natural size;
#   4. the 5616 x 3704 metafile written as PNG against drawn only.
# The metafiles that pictavo-render cannot draw are left out of all (and counted).
# Usage: bench/render_many_vs_others.sh [BUILD_DIR] [RUNS]   (the corpus at PICTAVO_CORPUS_DIR or
# else ../shared/corpus). wmf2gd comes with libwmf-bin; soffice with scripts/setup.sh --bench.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-3}"
ours="$build/tools/pictavo-render"
corpus="${PICTAVO_CORPUS_DIR:-$root/../shared/corpus}/wmf"
# Called through a variable: the test set-up does not install LibreOffice, only --bench does.
soffice="${SOFFICE:-soffice}"
[ -x "$ours" ] || { echo "missing $ours: build the pictavo-render target" >&2; exit 1; }
command -v wmf2gd >/dev/null || { echo "missing wmf2gd: run scripts/setup.sh" >&2; exit 1; }
type -P "$soffice" >/dev/null || { echo "missing $soffice: run scripts/setup.sh --bench" >&2; exit 1; }
[ -d "$corpus" ] || { echo "the shared corpus is not at $corpus" >&2; exit 1; }
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
page=794x1123

# The files, smallest first, with the natural size pictavo-render draws each at; each linked
# under a name of its own, as two folders of the corpus hold files of one name.
files=() widths=() heights=() skipped=0
mkdir "$work/in"
while read -r _ file; do
  # Exit code 3: a damaged file drawn as far as it goes, which counts as drawn.
  size="$("$ours" "$file" 2>/dev/null)" && code=0 || code=$?
  if [ "$code" -eq 0 ] || [ "$code" -eq 3 ]; then
    link="$work/in/${#files[@]}-$(basename "$file")"
    ln -s "$file" "$link"
    files+=("$link") widths+=("${size%% x *}") heights+=("${size##* x }")
  else
    skipped=$((skipped + 1))
  fi
done < <(find "$corpus" -type f -iname '*.wmf' -printf '%s %p\n' | sort -n)
cat "${files[@]}" >/dev/null  # into the page cache, for all alike
echo "${#files[@]} metafiles ($skipped that pictavo-render cannot draw left out); best of $runs runs each"

best() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out" && mkdir "$work/out"
    local TIMEFORMAT=%R
    times+=("$({ time "$@" >/dev/null 2>&1; } 2>&1)")
  done
  printf '%s\n' "${times[@]}" | sort -n | head -n 1
}

# wmf2gd once a file: at the natural sizes, or fitted into a box as pictavo-render --size fits
# a metafile (drawn at the largest size the box holds, larger or smaller than its own).
wmf2gd_each() {
  local box="$1" first="$2" count="$3" i width height
  for ((i = first; i < first + count; i++)); do
    width="${widths[$i]}" height="${heights[$i]}"
    [ "$box" = natural ] || width="${box%x*}" height="${box#*x}"
    wmf2gd --maxwidth="$width" --maxheight="$height" --maxsize -o "$work/out/$i.png" "${files[$i]}" || true
  done
}

soffice_all() {
  "$soffice" -env:UserInstallation="file://$work/profile" --headless --convert-to png --outdir "$work/out" "${files[@]}"
}

ratio() { awk -v a="$2" -v b="$3" -v name="$1" 'BEGIN { printf "%-58s %.2f  (%.3f s against %.3f s)\n", name, a / b, a, b }'; }

soffice_all >/dev/null 2>&1  # LibreOffice makes its profile on its first start
n="${#files[@]}"
ours_natural="$(best "$ours" -o "$work/out" "${files[@]}")"
wmf2gd_natural="$(best wmf2gd_each natural 0 "$n")"
soffice_page="$(best soffice_all)"
ours_page="$(best "$ours" -o "$work/out" --size "$page" "${files[@]}")"
wmf2gd_page="$(best wmf2gd_each "$page" 0 "$n")"
ours_small="$(best "$ours" -o "$work/out" "${files[@]:0:10}")"
wmf2gd_small="$(best wmf2gd_each natural 0 10)"

largest="$(find "$corpus" -type f -name 'wmf-source-pict05-mm8.wmf' | head -n 1)"
[ -n "$largest" ] && [ "$("$ours" "$largest")" = "5616 x 3704" ] || { echo "the 5616 x 3704 metafile is not in the corpus" >&2; exit 1; }
written="$(best "$ours" "$largest" "$work/out/largest.png")"
drawn="$(best "$ours" "$largest")"

ratio "$n metafiles, natural size: against wmf2gd (goal 0.5)" "$ours_natural" "$wmf2gd_natural"
ratio "$n metafiles, natural size: against soffice (goal 0.5)" "$ours_natural" "$soffice_page"
ratio "$n metafiles, soffice's page: against wmf2gd (goal 0.5)" "$ours_page" "$wmf2gd_page"
ratio "$n metafiles, soffice's page: against soffice (goal 0.5)" "$ours_page" "$soffice_page"
ratio "the 10 smallest: against wmf2gd (goal 1.0)" "$ours_small" "$wmf2gd_small"
ratio "5616 x 3704: written as PNG against drawn only (goal 2.0)" "$written" "$drawn"
