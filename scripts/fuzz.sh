#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan, and runs each for SECONDS (default 30),
# all at once, seeded from the test fixtures. Fails when any target finds a crash.
#
# The targets parse with the program's own memory limit (a 16384 x 16384 picture, 1 GiB of
# pixels) and check each input's heap against what it keeps. libFuzzer's limits sit just above
# what that admits: one allocation past the picture limit, or a process grown past one such
# picture and the sanitizers' share, is a finding too. Of the pixels that no input bounds (those
# RLE codes skip), the targets fill only the first few thousand (tests/fuzz/FuzzLimits.h), so that
# an input claiming a huge picture is checked in full in microseconds. Each target's line says how
# many inputs it ran.
set -euo pipefail
seconds="${1:-30}"
malloc_limit_mb=1100
rss_limit_mb=3072
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DPICTAVO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz
pids=()
names=()
for bin in build-fuzz/tests/fuzz/fuzz_*; do
  [ -f "$bin" ] && [ -x "$bin" ] || continue
  name="$(basename "$bin")"
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  "$bin" -max_total_time="$seconds" -rss_limit_mb="$rss_limit_mb" -malloc_limit_mb="$malloc_limit_mb" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/$name-" "$corpus" >"build-fuzz/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    log="build-fuzz/${names[$i]}.log"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    echo "fuzz: ${names[$i]} ran ${runs:-?} inputs in ${seconds}s (${rate:-?} a second) without a finding"
  else
    echo "fuzz: ${names[$i]} FAILED; its log:"; tail -n 40 "build-fuzz/${names[$i]}.log"; failed=1
  fi
done
exit "$failed"
