#!/usr/bin/env bash
# A soak run, not part of the test command: LOADS (default 5000) picture loads in one process
# through the real main window, cycling through a folder of varied pictures, good and bad. The
# folder holds the shared test pictures when they are there (PICTAVO_CORPUS_DIR, default
# ../shared/corpus), else the project's own fuzzing seeds and resources. Prints the resident set size at the start and at the end;
# the toolkit's warnings go to build/soak.log.
set -euo pipefail
loads="${1:-5000}"
cd "$(dirname "$0")/.."
root="$(pwd)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target soak_main_window

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pictures" "$work/home"
sources=("$root/tests/fuzz/seeds/bmp" "$root/tests/fuzz/seeds/ico" "$root/tests/fuzz/seeds/wmf" "$root/resources")
corpus="${PICTAVO_CORPUS_DIR:-$root/../shared/corpus}"
[ -d "$corpus" ] && sources=("$corpus")
# One flat folder; a number in front keeps apart the files of the same name.
n=0
while IFS= read -r -d '' file; do
  n=$((n + 1))
  cp "$file" "$work/pictures/$(printf '%04d' "$n")-$(basename "$file")"
done < <(find "${sources[@]}" -type f \( -iname '*.bmp' -o -iname '*.wmf' -o -iname '*.ico' \) -print0 | sort -z)

# A home of its own, so that nothing the program reads or keeps is the user's.
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  PICTAVO_DRIVES="C=$work/home;Z=/" QT_QPA_PLATFORM=offscreen \
  build/bench/soak_main_window "$work/pictures" "$loads" 2>build/soak.log ||
  { tail -n 40 build/soak.log; exit 1; }
echo "(the program's warnings: build/soak.log)"
