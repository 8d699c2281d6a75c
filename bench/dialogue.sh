#!/usr/bin/env bash
# The program as a process: one scripted session of 100,000 requested dates
# on standard input, the console to /dev/null, the printer in a temporary
# folder. Prints the elapsed time, the peak memory, and, in the same run, the
# computation of the same dates alone and libnova's for them (from the
# benchmark program, when it was built):
#   bench/dialogue.sh [path/to/cometpos] [dates] [path/to/cometpos_bench]
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
dates=${2:-100000}
bench=${3:-$(dirname "$program")/../bench/cometpos_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The 1986 comet, one date a day from a year before perihelion onwards.
awk -v n="$dates" 'BEGIN {
  print "1986\n2\n9.459\n0.587104\n0.967277\n111.8466\n58.1440\n162.2421"
  for (i = 0; i < n; i++) {
    printf "1985\n2\n%d.25\n%s\n", 9 + i % 730, (i + 1 < n ? "Y" : "N")
  }
}' > "$work/typed.txt"

cd "$work"
# The best of five runs (to the microsecond), and the peak memory of one.
best=""
for run in 1 2 3 4 5; do
  rm -f printer.txt
  start=${EPOCHREALTIME/./}
  "$program" < typed.txt > /dev/null
  elapsed=$(( ${EPOCHREALTIME/./} - start ))
  if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
done
memory="?"
if [ -x /usr/bin/time ]; then
  rm -f printer.txt
  /usr/bin/time -f "%M" "$program" < typed.txt > /dev/null 2> time.txt
  memory=$(tail -n 1 time.txt)
fi
echo "printer.txt: $(wc -c < printer.txt) bytes, $(grep -c 'Date:' printer.txt) reports"
process_ns=$(( best * 1000 / dates ))
echo "whole process: $(echo "scale=3; $best / 1000000" | bc) s for $dates dates, $process_ns ns a date," \
     "peak memory $memory KB"

first=""
for run in $(seq 20); do
  start=${EPOCHREALTIME/./}
  "$program" < /dev/null > /dev/null 2>&1 || true
  elapsed=$(( ${EPOCHREALTIME/./} - start ))
  if [ -z "$first" ] || [ "$elapsed" -lt "$first" ]; then first=$elapsed; fi
done
echo "start-up to the first prompt and out at the end of the input: $first us"

if [ -x "$bench" ]; then
  "$bench" --benchmark_filter='^(sessionDates|libnovaSession)$' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out=bench.csv \
    --benchmark_out_format=csv > /dev/null 2>&1
  compute=$(awk -F, '/^"sessionDates_median"/ {printf "%.0f", $4}' bench.csv)
  peer=$(awk -F, '/^"libnovaSession_median"/ {printf "%.0f", $4}' bench.csv)
  echo "computation of the same dates alone: $compute ns a date;" \
       "whole process / computation: $(echo "scale=2; $process_ns / $compute" | bc)"
  if [ -n "$peer" ]; then
    echo "libnova for the same dates: $peer ns a date;" \
         "libnova / whole process: $(echo "scale=1; $peer / $process_ns" | bc)"
  fi
else
  echo "(no benchmark program at $bench: build with Google Benchmark for the comparison)"
fi
