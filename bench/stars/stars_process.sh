#!/usr/bin/env bash
# --update stars on a catalogue of Tycho-2's size (made by
# cometpos_tycho2_make, read from its folder with --stars), on one core: the
# elapsed time and the reduced file's size; then a 2 degree chart to V 12 of
# a week of hourly rows on it, the best elapsed time of ten whole runs.
#   bench/stars/stars_process.sh [build folder]
set -euo pipefail
build=$(realpath "${1:-build}")
program=$build/app/cometpos
elements=$(realpath "$(dirname "$0")/../../tests/data/CometEls_sample.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/catalogue" "$work/data"
echo "making the catalogue (2,539,913 records) ..."
"$build/bench/stars/cometpos_tycho2_make" "$work/catalogue"
du -sh "$work/catalogue"
start=$(date +%s%N)
XDG_DATA_HOME="$work/data" taskset -c 0 "$program" --update stars --stars "$work/catalogue"
end=$(date +%s%N)
printf '%-40s %8.1f s\n' "--update stars (one core)" "$(echo "($end - $start) / 1000000000" | bc -l)"
ls -l "$work/data/cometpos/tycho2.stars" | awk '{ printf "%-40s %8.1f MB\n", "reduced file", $5 / 1e6 }'
# A week of hourly rows of two comets.
for comet in 12P 2P; do
  best=""
  for run in $(seq 10); do
    start=$(date +%s%N)
    XDG_DATA_HOME="$work/data" "$program" --comet $comet --elements "$elements" --from 2026-08-10 --to 2026-08-17 \
      --step 1h --chart "$work/chart.svg" --field 2 --chart-mag 12 > /dev/null 2> "$work/err.txt"
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || (( ms < best )); then best=$ms; fi
  done
  stars=$(grep -o 'class="star"' "$work/chart.svg" | wc -l)
  printf '%-40s %8.1f ms, %d stars\n' "$comet: 2 deg chart to V 12, week hourly" "$(echo "$best / 1000" | bc -l)" "$stars"
done
