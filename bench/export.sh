#!/usr/bin/env bash
# The whole element file exported: a synthetic file of 1,000 comets in the
# MPC's format (bench/night/synthetic_comets.py, epochs 2025-01-01), each
# comet's elements osculating a year from its epoch (--at 2026-01-01), each
# format, on one core (taskset when it is there). Prints the best elapsed
# time of three runs and the peak memory.
#   bench/export.sh [path/to/cometpos]
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
generator=$(realpath "$(dirname "$0")/night/synthetic_comets.py")
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
python3 "$generator" 1000 1 > CometEls.txt
one_core=()
command -v taskset > /dev/null && one_core=(taskset -c 0)

measure() {  # the arguments of the export
  local best="" memory=""
  for run in 1 2 3; do
    "${one_core[@]}" /usr/bin/time -f "%e %M" "$program" --elements CometEls.txt "$@" > out.txt 2> time.txt
    read -r seconds kilobytes < <(tail -n 1 time.txt)
    if [ -z "$best" ] || (( $(echo "$seconds < $best" | bc) )); then best=$seconds; memory=$kilobytes; fi
  done
  printf '%-50s %6.2f s %6s KB %5d lines\n' "$*" "$best" "$memory" "$(wc -l < out.txt)"
}
for format in mpc xephem stellarium csv; do
  measure --export "$format" --at 2026-01-01
done
measure --export mpc --at 2026-01-01 --two-body
