#!/usr/bin/env bash
# The comets of a night as a whole process: a synthetic element file of 1,000
# comets in the MPC's format (bench/night/synthetic_comets.py), one night at
# one site, text and CSV. Prints the best elapsed time of three runs and the
# peak memory. Then, when valgrind is installed, what reading the element file
# costs, as instructions counted by callgrind (the same count on every run):
# of the night's list and of a one-row table of one comet from the same file,
# each whole process's instructions and those spent reading the file (the
# whole file read and turned into the engine's elements; the search for the
# comet).
#   bench/night.sh [path/to/cometpos]
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
generator=$(realpath "$(dirname "$0")/night/synthetic_comets.py")
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
python3 "$generator" 1000 1 > CometEls.txt

measure() {  # the arguments of the night
  local best="" memory=""
  for run in 1 2 3; do
    /usr/bin/time -f "%e %M" "$program" --elements CometEls.txt "$@" > /dev/null 2> time.txt
    read -r seconds kilobytes < <(tail -n 1 time.txt)
    if [ -z "$best" ] || (( $(echo "$seconds < $best" | bc) )); then best=$seconds; memory=$kilobytes; fi
  done
  printf '%-60s %6.2f s %6s KB\n' "$*" "$best" "$memory"
}
measure --night 2025-03-01 --site 48.21,16.37,200
measure --night 2025-03-01 --site 48.21,16.37,200 --csv
measure --night 2025-06-21 --site -33.93,18.42

command -v valgrind > /dev/null || exit 0
count() {  # a name, the functions that read the file, then the arguments after --elements
  local name=$1 reading=$2
  shift 2
  valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$program" --elements CometEls.txt "$@" \
    > /dev/null 2> valgrind.txt
  local total part
  total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' valgrind.txt)
  part=$(callgrind_annotate --inclusive=yes callgrind.out 2> /dev/null |
         awk -v pattern="$reading" '$0 ~ pattern { gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
  printf '%-40s %11d instructions, %11d reading the file\n' "$name" "$total" "$part"
}
count "the night's list at 48 N" 'cometpos::(readMpcFile|precise::preciseComet)\(' \
  --night 2025-03-01 --site 48.21,16.37,200
count "a one-row table of 12P" 'cometpos::findMpcComet\(' --comet 12P --from 2025-03-01 --to 2025-03-01
