#!/usr/bin/env bash
# The comets of a night as a whole process: a synthetic element file of 1,000
# comets in the MPC's format (bench/night/synthetic_comets.py), one night at
# one site, text and CSV. Prints the best elapsed time of three runs and the
# peak memory.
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
