#!/usr/bin/env bash
# Remakes the GDI renderings that tests/formats/wmf_gdi_test.cpp and wmf_gdi_ternary_test.cpp
# compare with: the tests write their metafiles, the GDI reference (../shared/gdi-oracle/render.sh beside the project, which
# brings Wine) draws each one here. Usage: tests/formats/wmf_gdi/regenerate.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build}
oracle=$root/../shared/gdi-oracle/render.sh
[ -x "$oracle" ] || { echo "no GDI reference at $oracle" >&2; exit 1; }
cmake --build "$build" --target formats_tests
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PICTAVO_WRITE_WMF_GDI_CASES=$work QT_QPA_PLATFORM=offscreen "$build/tests/formats/formats_tests" \
  --gtest_filter='Rules/WmfGdi.*:Rules/WmfGdiTernary.*' >/dev/null
for wmf in "$work"/*.wmf; do
  name=$(basename "$wmf" .wmf)
  "$oracle" "$wmf" "$root/tests/formats/wmf_gdi/$name.png"
done
echo "$(ls "$work"/*.wmf | wc -l) renderings in tests/formats/wmf_gdi"
