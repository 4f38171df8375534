#!/usr/bin/env bash
# run_all.sh [seconds] — the long fuzz runs. Each target of the fast tree
# (build-fuzz/: optimised, UndefinedBehaviorSanitizer) fuzzes for the given
# time (default $FUZZ_SECONDS, else 60; $FUZZ_RUNS ends it sooner after that
# many inputs), keeping what it finds in build-fuzz/fuzz-corpus/<target>/ for
# the next run; then the AddressSanitizer tree (build-asan/) replays all of
# that corpus, so every input that reached new code is also checked for
# memory faults. Runs at the lowest priority; stops at the first failure.
# FUZZ_ONLY=<pattern> picks targets.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-60}}
fast=build-fuzz/fuzz
checked=build-asan/fuzz
status=0
for target in "$fast"/*_fuzz; do
  name=$(basename "$target")
  [[ -n "${FUZZ_ONLY:-}" && "$name" != $FUZZ_ONLY ]] && continue
  corpus="build-fuzz/fuzz-corpus/$name"
  TAVRIN_FUZZ_WORK="$corpus" TAVRIN_FUZZ_RUNS="${FUZZ_RUNS:-}" \
    nice -n 19 fuzz/run_fuzz.sh "$target" "fuzz/corpus/$name" "$seconds" || { status=$?; break; }
  echo -n "  under AddressSanitizer, the corpus of $(ls "$corpus" | wc -l) inputs: "
  TAVRIN_FUZZ_WORK="$corpus" nice -n 19 fuzz/run_fuzz.sh "$checked/$name" "fuzz/corpus/$name" 0 || { status=$?; break; }
done
exit $status
