#!/usr/bin/env bash
# Fails unless the last test run in BUILD_DIR (default build) ran every conformance test against
# the shared test pictures: at least one is registered, and each of them ran, none skipped or
# missing. Reads the JUnit report that scripts/test.sh has CTest write (BUILD_DIR/ctest-results.xml).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
report="$build/ctest-results.xml"
[ -f "$report" ] || { echo "check_corpus_ran: no test report at $report; run scripts/test.sh" >&2; exit 1; }
mapfile -t tests < <(ctest --test-dir "$build" -N -L corpus | sed -n 's/^ *Test *#[0-9]*: //p')
if ((${#tests[@]} == 0)); then
  echo "check_corpus_ran: no conformance test is registered in $build; configure with PICTAVO_CORPUS_DIR naming the shared test pictures" >&2
  exit 1
fi
bad=0
for t in "${tests[@]}"; do
  status="$({ grep -F "<testcase name=\"$t\" " "$report" || true; } | sed -n 's/.* status="\([a-z]*\)".*/\1/p' | head -n 1)"
  case "$status" in
    run) continue ;;
    notrun) echo "check_corpus_ran: $t was skipped" >&2 ;;
    "") echo "check_corpus_ran: $t did not run" >&2 ;;
    *) echo "check_corpus_ran: $t: $status" >&2 ;;
  esac
  bad=1
done
((bad == 0)) || exit 1
echo "check_corpus_ran: all ${#tests[@]} conformance tests against the shared test pictures ran"
