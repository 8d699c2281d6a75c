#!/usr/bin/env bash
# Nights one after another as whole processes: a year of nights for one
# comet of the tests' element file (text, CSV, with the picture), and a
# month's list of a synthetic element file of 1,000 comets in the MPC's
# format (bench/night/synthetic_comets.py), at 48° N and 34° S. Prints the
# best elapsed time of three runs and the peak memory; then, when valgrind
# is installed, each whole process's instructions as callgrind counts them
# (the same count on every run, whatever else the machine does) and those
# of the year's nights (cometpos::night::nightsOfComet) and of the month's
# list (cometpos::night::cometsOverNights) within them.
#   bench/nights.sh [path/to/cometpos]     (from the repository's top)
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
elements=$(realpath tests/data/CometEls_sample.txt)
generator=$(realpath "$(dirname "$0")/night/synthetic_comets.py")
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
python3 "$generator" 1000 1 > CometEls.txt

year=(--night 2024-01-01 --to 2024-12-31 --comet 12P --elements "$elements" --site 48.21,16.37,200)
month=(--night 2025-03-01 --to 2025-03-31 --elements CometEls.txt --site 48.21,16.37,200)
south=(--night 2025-06-01 --for 31 --elements CometEls.txt --site -33.93,18.42)

measure() {  # a name, then the arguments
  local name=$1 best="" memory=""
  shift
  for run in 1 2 3; do
    /usr/bin/time -f "%e %M" "$program" "$@" > /dev/null 2> time.txt
    read -r seconds kilobytes < <(tail -n 1 time.txt)
    if [ -z "$best" ] || (( $(echo "$seconds < $best" | bc) )); then best=$seconds; memory=$kilobytes; fi
  done
  printf '%-44s %6.2f s %6s KB\n' "$name" "$best" "$memory"
}
measure "a year of nights of 12P at 48 N" "${year[@]}"
measure "the same as CSV" "${year[@]}" --csv
measure "the same with its picture" "${year[@]}" --plot year.svg
measure "the month's list of 1,000 comets at 48 N" "${month[@]}"
measure "the same with its picture" "${month[@]}" --plot month.svg
measure "the month's list of 1,000 comets at 34 S" "${south[@]}"

command -v valgrind > /dev/null || exit 0
count() {  # a name, the function whose inclusive count is shown, then the arguments
  local name=$1 part=$2
  shift 2
  valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$program" "$@" > /dev/null 2> valgrind.txt
  local total inside
  total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' valgrind.txt)
  inside=$(callgrind_annotate --inclusive=yes callgrind.out 2> /dev/null |
           awk -v pattern="$part" '$0 ~ pattern { gsub(",", "", $1); print $1; exit }')
  printf '%-44s %12d instructions, %12d in %s\n' "$name" "$total" "${inside:-0}" "$part"
}
count "a year of nights of 12P at 48 N" 'cometpos::night::nightsOfComet' "${year[@]}"
count "the month's list of 1,000 comets at 48 N" 'cometpos::night::cometsOverNights' "${month[@]}"
