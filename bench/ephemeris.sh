#!/usr/bin/env bash
# Tables as whole processes: a year at one-hour steps (8,760 rows) and a
# million rows (one a day from 2024 on), text and CSV, precise (the default)
# and --classic, and seen from a site (a million rows one a minute, and one a
# day), with every column (--columns all) too, for 12P from the sample
# element file. Prints the best elapsed time of three runs, the rows per
# second and the peak memory.
#   bench/ephemeris.sh [path/to/cometpos]
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
elements=$(realpath "$(dirname "$0")/../tests/data/CometEls_sample.txt")
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT

measure() {  # rows, then the arguments of the table
  local rows=$1 best="" memory=""
  shift
  for run in 1 2 3; do
    /usr/bin/time -f "%e %M" "$program" --comet 12P --elements "$elements" "$@" > /dev/null 2> time.txt
    read -r seconds kilobytes < <(tail -n 1 time.txt)
    if [ -z "$best" ] || (( $(echo "$seconds < $best" | bc) )); then best=$seconds; memory=$kilobytes; fi
  done
  printf '%-50s %8s rows %6.2f s %10.0f rows/s %6s KB\n' "$*" "$rows" "$best" \
    "$(echo "$rows / ($best + 0.000001)" | bc -l)" "$memory"
}
measure 8760 --from 2024-01-01 --to 2024-12-31T23:00 --step 0.041666666666666667
measure 8760 --from 2024-01-01 --to 2024-12-31T23:00 --step 0.041666666666666667 --csv
measure 1000000 --from 2024-01-01 --to 4761-11-28
measure 1000000 --from 2024-01-01 --to 4761-11-28 --csv
measure 1000000 --from 2024-01-01 --to 4761-11-28 --classic
measure 1000000 --from 2024-01-01 --to 4761-11-28 --csv --classic
measure 1000000 --from 2024-01-01 --to 2025-11-25T10:39 --step 0.00069444444444444444 --site 48.21N,16.37E,200
measure 1000000 --from 2024-01-01 --to 2025-11-25T10:39 --step 0.00069444444444444444 --site 48.21N,16.37E,200 --csv
measure 1000000 --from 2024-01-01 --to 2025-11-25T10:39 --step 0.00069444444444444444 --site 48.21N,16.37E,200 --columns all
measure 1000000 --from 2024-01-01 --to 2025-11-25T10:39 --step 0.00069444444444444444 --site 48.21N,16.37E,200 --columns all --csv
measure 1000000 --from 2024-01-01 --to 4761-11-28 --site 48.21N,16.37E,200 --csv
