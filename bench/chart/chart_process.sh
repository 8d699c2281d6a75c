#!/usr/bin/env bash
# The pictures as whole processes: a year's daily table of 12P (366 rows)
# alone, with its finder chart, with its graph, and with both; telescopic
# charts of a week at hourly steps from 0.5 to 120 degrees wide (to V 8 and
# to V 12 at 120, to V 10 at 2, the limits by the field otherwise); the best
# elapsed time of ten runs of each and the sizes of the files written.
#   bench/chart/chart_process.sh [path/to/cometpos]
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
elements=$(realpath "$(dirname "$0")/../../tests/data/CometEls_sample.txt")
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT

measure() {  # a name, then the options after the comet's
  local name=$1 best=""
  shift
  for run in $(seq 10); do
    local start end
    start=$(date +%s%N)
    "$program" --comet 12P --elements "$elements" "$@" > /dev/null
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || (( ms < best )); then best=$ms; fi
  done
  printf '%-34s %7.1f ms\n' "$name" "$(echo "$best / 1000" | bc -l)"
}
year=(--from 2024-01-01 --to 2024-12-31)
week=(--from 2024-04-20 --to 2024-04-27 --step 1h)
measure "table only" "${year[@]}"
measure "table and chart" "${year[@]}" --chart chart.svg
measure "table and graph" "${year[@]}" --plot graph.svg
measure "table, chart and graph" "${year[@]}" --chart chart.svg --plot graph.svg
measure "chart at --field 120" "${year[@]}" --chart wide.svg --field 120
measure "week, hourly: table only" "${week[@]}"
measure "week: --field 120 --chart-mag 8" "${week[@]}" --chart w120.svg --field 120 --chart-mag 8
measure "week: --field 120 --chart-mag 12" "${week[@]}" --chart w120m12.svg --field 120 --chart-mag 12
measure "week: --field 30" "${week[@]}" --chart w30.svg --field 30
measure "week: --field 10" "${week[@]}" --chart w10.svg --field 10
measure "week: --field 2 --chart-mag 10" "${week[@]}" --chart w2.svg --field 2 --chart-mag 10 --fov 40
measure "week: --field 0.5" "${week[@]}" --chart w05.svg --field 0.5 --view mirrored
ls -l chart.svg graph.svg wide.svg w120.svg w120m12.svg w30.svg w10.svg w2.svg w05.svg |
  awk '{ printf "%-34s %9d bytes\n", $9, $5 }'
# Near the most rows a table with pictures may have (19,981 of 20,000).
"$program" --comet 12P --elements "$elements" --from 2024-01-01 --to 2026-09-26 --step 0.05 \
  --chart long_chart.svg --plot long_graph.svg > /dev/null
ls -l long_chart.svg long_graph.svg | awk '{ printf "%-34s %9d bytes\n", $9, $5 }'
