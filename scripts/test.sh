#!/usr/bin/env bash
# Installs what is needed, checks the layers' includes (cmake comes with the set-up) and that the
# set-up installs every command the scripts and tests call, builds, and runs every test: the unit, widget and end-to-end
# tests, the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer, the tests of
# the code that runs on several threads built with ThreadSanitizer, then a short run of each
# fuzzer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
"$here/setup.sh"
cmake -P cmake/CheckLayers.cmake
"$here/check_packages.sh"
"$here/build.sh"
(cd build && ctest --output-on-failure -j "$(nproc)" --output-junit ctest-results.xml)
"$here/sanitize.sh"
"$here/sanitize_threads.sh"
"$here/fuzz.sh" 30
