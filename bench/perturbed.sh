#!/usr/bin/env bash
# The perturbed motion (the default) against two-body motion (--two-body) as
# whole processes: a million geocentric rows one a minute, a century one row
# a day (12P of the sample element file, from its epoch 20240907), and the
# night's list of a synthetic element file of 1,000 comets
# (bench/night/synthetic_comets.py, epoch 20250101, the night 59 days
# later). Prints the best elapsed time of five runs, rows per second and the
# peak memory; then, when valgrind is installed, the instructions each run
# takes as callgrind counts them (the same count on every run, whatever else
# the machine does).
#   bench/perturbed.sh [path/to/cometpos]
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
elements=$(realpath "$(dirname "$0")/../tests/data/CometEls_sample.txt")
generator=$(realpath "$(dirname "$0")/night/synthetic_comets.py")
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
python3 "$generator" 1000 1 > CometEls.txt

minute=(--comet 12P --elements "$elements" --from 2024-01-01 --to 2025-11-25T10:39 --step 1m)
century=(--comet 12P --elements "$elements" --from 2024-01-01 --to 2123-12-31)
list=(--elements CometEls.txt --night 2025-03-01 --site 48.21,16.37,200)

measure() {  # a name, the rows (0: none), then the arguments
  local name=$1 rows=$2 best="" memory=""
  shift 2
  for run in 1 2 3 4 5; do
    /usr/bin/time -f "%e %M" "$program" "$@" > /dev/null 2> time.txt
    read -r seconds kilobytes < <(tail -n 1 time.txt)
    if [ -z "$best" ] || (( $(echo "$seconds < $best" | bc) )); then best=$seconds; memory=$kilobytes; fi
  done
  if [ "$rows" -gt 0 ]; then
    printf '%-42s %6.2f s %10.0f rows/s %7s KB\n' "$name" "$best" "$(echo "$rows / ($best + 0.000001)" | bc -l)" "$memory"
  else
    printf '%-42s %6.2f s %17s %7s KB\n' "$name" "$best" "" "$memory"
  fi
}
for motion in perturbed two-body; do
  extra=()
  [ "$motion" = two-body ] && extra=(--two-body)
  measure "a million rows one a minute, $motion" 1000000 "${minute[@]}" "${extra[@]}"
  measure "a century one row a day, $motion" 36524 "${century[@]}" "${extra[@]}"
  measure "the night's list of 1,000 comets, $motion" 0 "${list[@]}" "${extra[@]}"
done

command -v valgrind > /dev/null || exit 0
count() {  # a name, then the arguments
  local name=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$program" "$@" > /dev/null 2> valgrind.txt
  printf '%-42s %14d instructions\n' "$name" "$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' valgrind.txt)"
}
for motion in perturbed two-body; do
  extra=()
  [ "$motion" = two-body ] && extra=(--two-body)
  count "a century one row a day, $motion" "${century[@]}" "${extra[@]}"
  count "the night's list of 1,000 comets, $motion" "${list[@]}" "${extra[@]}"
done
