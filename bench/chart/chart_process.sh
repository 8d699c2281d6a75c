#!/usr/bin/env bash
# The pictures as whole processes: a year's daily table of 12P (366 rows)
# alone, with its finder chart, with its graph, and with both; the best
# elapsed time of ten runs of each and the sizes of the files written.
#   bench/chart/chart_process.sh [path/to/cometpos]
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
elements=$(realpath "$(dirname "$0")/../../tests/data/CometEls_sample.txt")
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT

measure() {  # a name, then the options after the table's
  local name=$1 best=""
  shift
  for run in $(seq 10); do
    local start end
    start=$(date +%s%N)
    "$program" --comet 12P --elements "$elements" --from 2024-01-01 --to 2024-12-31 "$@" > /dev/null
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || (( ms < best )); then best=$ms; fi
  done
  printf '%-24s %7.1f ms\n' "$name" "$(echo "$best / 1000" | bc -l)"
}
measure "table only"
measure "table and chart" --chart chart.svg
measure "table and graph" --plot graph.svg
measure "table, chart and graph" --chart chart.svg --plot graph.svg
measure "chart at --field 120" --chart wide.svg --field 120
ls -l chart.svg graph.svg wide.svg | awk '{ printf "%-24s %9d bytes\n", $9, $5 }'
# Near the most rows a table with pictures may have (19,981 of 20,000).
"$program" --comet 12P --elements "$elements" --from 2024-01-01 --to 2026-09-26 --step 0.05 \
  --chart long_chart.svg --plot long_graph.svg > /dev/null
ls -l long_chart.svg long_graph.svg | awk '{ printf "%-24s %9d bytes\n", $9, $5 }'
