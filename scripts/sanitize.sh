#!/usr/bin/env bash
# Builds the program and the test suite with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs every test there, the end-to-end ones included (the real program must end
# without a leak). Leaks are suppressed only inside system libraries: tests/sanitizer/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

# Set before the build too: test discovery runs the test executables.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"

# -O1: a sanitized -O0 suite runs markedly slower, -O2 builds slower; line tables are enough for
# the reports' stack traces.
CC=gcc CXX=g++ cmake -S . -B build-asan -G Ninja -DPICTAVO_SANITIZE=ON -DPICTAVO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build build-asan
(cd build-asan && ctest --output-on-failure -j "$(nproc)")
