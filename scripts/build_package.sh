#!/usr/bin/env bash
# Builds the Debian package from this checkout (its tracked files and uncommitted changes, not
# build/) with dpkg-buildpackage, the tests run by dh_auto_test, and checks it with lintian,
# which must report no error and no warning. The .deb and lintian's report go to build/package/.
#   scripts/build_package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/setup.sh"
out="$PWD/build/package"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
version="$(dpkg-parsechangelog -S Version)"
src="$work/pictavo-$version"
mkdir -p "$src" "$out"
if git rev-parse --git-dir >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done | tar --null -T - -cf - | tar -xf - -C "$src"
else
  # A copy of a checkout without git's folder (as in scripts/debian13.sh's root): all but builds.
  tar --exclude=./build --exclude='./build-*' -cf - . | tar -xf - -C "$src"
fi
(cd "$src" && dpkg-buildpackage -us -uc -b -j"$(nproc)") >"$out/build.log" 2>&1 || {
  tail -n 60 "$out/build.log" >&2
  echo "build_package: dpkg-buildpackage failed; the whole log is build/package/build.log" >&2
  exit 1
}
rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out/"
changes="$(ls "$out"/*.changes)"
echo "built: $(cd "$out" && ls ./*.deb | tr '\n' ' ')"
lintian --fail-on error,warning --info "$changes" | tee "$out/lintian.txt"
echo "lintian: no error, no warning"
