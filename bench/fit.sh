#!/usr/bin/env bash
# The fit of Hale-Bopp's magnitude law to its 2,240 ICQ records of 1995-1999
# (tests/data/observations), Δ and r from the perturbed motion integrated
# back from the elements' epoch of 2026, as a whole process: one law, the
# split at perihelion with observers' offsets, and the light curve. Prints
# the best elapsed time of ten runs of each and the peak memory; the target
# is 0.1 s for the whole process.
#   bench/fit.sh [path/to/cometpos]
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
data=$(realpath "$(dirname "$0")/../tests/data/observations")
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
fit=(--comet Hale-Bopp --elements "$data/hale-bopp-elements.txt" --observations "$data/hale-bopp-icq.txt" --fit)

measure() {  # a name, then the arguments
  local name=$1 best="" memory=""
  shift
  for run in 1 2 3 4 5 6 7 8 9 10; do
    /usr/bin/time -f "%e %M" "$program" "$@" > /dev/null 2> time.txt
    read -r seconds kilobytes < <(tail -n 1 time.txt)
    if [ -z "$best" ] || (( $(echo "$seconds < $best" | bc) )); then best=$seconds; memory=$kilobytes; fi
  done
  printf '%-34s %6s s  %7s kB\n' "$name" "$best" "$memory"
}

measure "one law" "${fit[@]}"
measure "split at perihelion, offsets" "${fit[@]}" --fit-split perihelion --observer-offsets
measure "one law and the light curve" "${fit[@]}" --plot light_curve.svg
if command -v hyperfine > /dev/null; then
  hyperfine --warmup 3 --runs 30 --style basic "$(printf '%q ' "$program" "${fit[@]}") > /dev/null"
fi
