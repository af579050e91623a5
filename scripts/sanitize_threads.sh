#!/usr/bin/env bash
# Builds the tests of the code that runs on several threads with ThreadSanitizer in build-tsan and
# runs them: the worker pool, one metafile played on many threads at once (its glyph cache
# included), and the view's metafile tiles drawn by the workers, stopped while they draw.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizer/tsan.supp"

CC=gcc CXX=g++ cmake -S . -B build-tsan -G Ninja -DPICTAVO_SANITIZE_THREADS=ON -DPICTAVO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build build-tsan --target formats_tests vcl_tests
(cd build-tsan && ctest --output-on-failure -j "$(nproc)" \
  -R '^(WorkerPool|WmfThreads|MetafileCache|MetafileParts|TilesNearestFirst)\.')
