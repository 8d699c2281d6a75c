#!/usr/bin/env bash
# What the chosen columns cost, as whole processes counted in instructions
# (valgrind's callgrind: the machine's other work does not move them): a
# week of a site's table one row a minute (10,080 rows) of 12P from the
# sample element file, with the default columns and with every column
# (--columns all), text and CSV, and the speed of every column as a fraction
# of the default's. With a second program (a build of an earlier revision)
# its default tables too, for the default's cost against it. Two-body
# motion where the program has the choice.
#   bench/columns.sh [path/to/cometpos [path/to/earlier/cometpos]]
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
earlier=${2:+$(realpath "$2")}
elements=$(realpath "$(dirname "$0")/../tests/data/CometEls_sample.txt")
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT

# The instructions of one run of a program with the table's arguments.
instructions() {
  local binary=$1 motion=""
  shift
  if "$binary" --help | grep -q -- "--two-body"; then motion=--two-body; fi
  valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$binary" --comet 12P --elements "$elements" \
    --site 48.21N,16.37E,200 --from 2024-01-01 --to 2024-01-08 --step 1m $motion "$@" > /dev/null 2> valgrind.txt
  sed -n 's/.*refs: *//p' valgrind.txt | tr -d ,
}

for form in text csv; do
  option=()
  [ "$form" = csv ] && option=(--csv)
  usual=$(instructions "$program" "${option[@]}")
  all=$(instructions "$program" --columns all "${option[@]}")
  printf '%-4s default %13s  every column %13s  speed of every column %.3f of the default\n' "$form" \
    "$usual" "$all" "$(echo "$usual / $all" | bc -l)"
  if [ -n "$earlier" ]; then
    before=$(instructions "$earlier" "${option[@]}")
    printf '%-4s earlier default %13s  default %+.2f %% against it, every column at %.3f of its speed\n' "$form" \
      "$before" "$(echo "($usual - $before) * 100 / $before" | bc -l)" "$(echo "$before / $all" | bc -l)"
  fi
done
