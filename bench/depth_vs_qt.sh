#!/usr/bin/env bash
# Peak memory and decode time of 1-, 4- and 8-bit 8192 x 8192 .BMP files: pictavo-render (no
# output written) against qt_render_reference (the same on QImageReader), whole process; then the
# peak of the 1-bit picture loaded and previewed in the real main window (memory_preview).
# Prints the best wall time of RUNS runs of each and the peak resident size.
# Usage: bench/depth_vs_qt.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-5}"
ours="$build/tools/pictavo-render"
qt="$build/bench/qt_render_reference"
preview="$build/bench/memory_preview"
for program in "$ours" "$qt" "$preview"; do
  [ -x "$program" ] || { echo "missing $program: build pictavo-render, qt_render_reference and memory_preview" >&2; exit 1; }
done
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A file header, a 40-byte info header, a grey-scale colour table and noise for the pixels.
/usr/bin/python3 - "$work" <<'PY'
import os, struct, sys
for side, bits in ((8192, 1), (8192, 4), (8192, 8), (1, 1)):
    colours = 1 << bits
    stride = (side * bits + 31) // 32 * 4
    offset = 14 + 40 + 4 * colours
    with open(os.path.join(sys.argv[1], f"pal{bits}.bmp" if side > 1 else "tiny.bmp"), "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", offset + stride * side, 0, 0, offset))
        out.write(struct.pack("<IiiHHIIiiII", 40, side, side, 1, bits, 0, stride * side, 3780, 3780, colours, 0))
        for i in range(colours):
            v = i * 255 // (colours - 1)
            out.write(bytes((v, v, v, 0)))
        out.write(os.urandom(stride * side))
PY

# "seconds peak-KiB" of one run.
measure() {
  /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
took = time.monotonic() - start
print(f"{took:.3f} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}")
PY
}

best() {
  for ((i = 0; i < runs; i++)); do measure "$@"; done | sort -n | head -n 1
}

# Each program's own peak with a 1 x 1 picture, to tell what a picture adds.
read -r _ ours_base < <(best "$ours" "$work/tiny.bmp")
read -r _ qt_base < <(best "$qt" "$work/tiny.bmp")
echo "1 x 1 picture: pictavo-render peak ${ours_base} KiB, QImageReader ${qt_base} KiB"
for bits in 1 4 8; do
  file="$work/pal$bits.bmp"
  cat "$file" >/dev/null  # into the page cache, for both alike
  read -r ours_time ours_peak < <(best "$ours" "$file")
  read -r qt_time qt_peak < <(best "$qt" "$file")
  echo "$bits-bit: pictavo-render ${ours_time} s, peak ${ours_peak} KiB; QImageReader ${qt_time} s, peak ${qt_peak} KiB" \
    "$(awk -v a="$ours_time" -v b="$qt_time" -v m="$((ours_peak - ours_base))" -v n="$((qt_peak - qt_base))" \
      'BEGIN { printf "(time %.2fx, memory above the 1 x 1 run %.2fx QImageReader'"'"'s)", a / b, m / n }')"
done
echo "1-bit previewed in the main window (compare its growth above idle with QImageReader's above the 1 x 1 run):"
"$preview" "$work/pal1.bmp"
