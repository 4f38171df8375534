#!/usr/bin/env bash
# run_fuzz.sh <fuzz target> <seed corpus folder> [seconds]
# Replays every seed, then fuzzes for the given time (default
# $TAVRIN_FUZZ_SECONDS, else 20 s) or until $TAVRIN_FUZZ_RUNS inputs have
# run, whichever comes first. New inputs go to a scratch folder (or
# $TAVRIN_FUZZ_WORK when set), never into the committed seeds; a crashing
# input is kept next to the scratch folder and named in the output.
# $TAVRIN_FUZZ_SEED fixes libFuzzer's seed (the short runs of the test suite
# set it, so a failure there comes back on the next run); unset, each run
# explores anew. Seconds 0 only replays the seeds and the scratch folder.
set -uo pipefail
target=$1
seeds=$2
seconds=${3:-${TAVRIN_FUZZ_SECONDS:-20}}
name=$(basename "$target")

work=${TAVRIN_FUZZ_WORK:-}
cleanup=""
if [[ -z "$work" ]]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-fuzz-$name.XXXXXX")
  cleanup=$work
fi
mkdir -p "$work"
artifacts=${TAVRIN_FUZZ_ARTIFACTS:-$(dirname "$target")/crashes/$name}
mkdir -p "$artifacts"

options=(-timeout=25 -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$artifacts/")
[[ -n "${TAVRIN_FUZZ_SEED:-}" ]] && options+=(-seed="$TAVRIN_FUZZ_SEED")
if ((seconds == 0)); then
  options+=(-runs=0)
else
  options+=(-max_total_time="$seconds")
  [[ -n "${TAVRIN_FUZZ_RUNS:-}" ]] && options+=(-runs="$TAVRIN_FUZZ_RUNS")
fi
log=$(mktemp "${TMPDIR:-/tmp}/tavrin-fuzz-$name.log.XXXXXX")
start=$SECONDS
"$target" "${options[@]}" "$work" "$seeds" >"$log" 2>&1
status=$?
took=$((SECONDS - start))

runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
if ((status != 0)); then
  tail -n 60 "$log"
  echo "$name: FAILED after ${runs:-?} runs in ${took} s (input kept in $artifacts)"
else
  echo "$name: ${runs:-?} runs in ${took} s, no fault"
fi
rm -f "$log"
[[ -n "$cleanup" ]] && rm -rf "$cleanup"
exit "$status"
