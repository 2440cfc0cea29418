#!/usr/bin/env bash
# Machine instructions per measured iteration of one benchmark, counted by callgrind: the figure
# to compare builds with on a busy machine, where times move with the load.
#
#   bash bench/count_instructions.sh BENCH_PROGRAM FILTER [MIN_TIME]
#
# FILTER must select exactly one benchmark (a regular expression as --benchmark_filter takes it,
# e.g. 'BM_ServerTick/32/'). Only the work inside BenchMeasured::section (bench/Measured.h) is
# counted; the benchmark reports how often it ran as its measuredCalls counter. MIN_TIME is the
# benchmark's minimum time in seconds under callgrind (default 0.5: a few hundred ticks).
# Prints: instructions per call, calls, total instructions. With CALLGRIND_OUT=FILE the profile is
# kept there (callgrind_annotate FILE shows where the instructions go). Needs valgrind
# (scripts/deps.sh --bench).
set -euo pipefail
program=$1
filter=$2
min_time=${3:-0.5}
out=$(mktemp -d "${TMPDIR:-/tmp}/plaxor_callgrind.XXXXXX")
trap 'rm -rf "$out"' EXIT

valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*BenchMeasured::section*' \
  --callgrind-out-file="$out/callgrind.out" "$program" --benchmark_filter="$filter" \
  --benchmark_min_time="$min_time" --benchmark_format=json >"$out/result.json" 2>"$out/valgrind.log" || {
  cat "$out/valgrind.log" >&2
  exit 1
}
calls=$(python3 -c 'import json,sys
runs=json.load(open(sys.argv[1]))["benchmarks"]
if len(runs)!=1: sys.exit("the filter selected %d benchmarks" % len(runs))
print(int(runs[0]["measuredCalls"]))' "$out/result.json")
total=$(awk '/^(summary|totals):/ {print $2; exit}' "$out/callgrind.out")
if [ -z "$total" ] || [ "$calls" -eq 0 ]; then
  echo "no measured section ran" >&2
  exit 1
fi
if [ -n "${CALLGRIND_OUT:-}" ]; then cp "$out/callgrind.out" "$CALLGRIND_OUT"; fi
echo "$((total / calls)) instructions per call, $calls calls, $total in all"
