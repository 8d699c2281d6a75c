#!/usr/bin/env bash
# The program against its peers on one core (taskset -c CORE, 1 unless
# given), CPU time (user + system) of whole processes, the median of RUNS
# runs (5 unless given), side by side:
#   - the night's list of bench/night's synthetic 1,000-comet file (in the
#     MPC's format, epoch 2025 January 1) at 48.21° N 16.37° E, on the file's
#     epoch night and a year later, and the month's list (31 nights), against
#     the PyEphem loop bench/peers/pyephem_nights.py (Debian python3-ephem);
#     the lists' peak memory, and the night's list of a 30,000-comet file;
#   - a year and ten years of daily rows of 12P (perturbed, the default)
#     against libnova's two-body table bench/peers/libnova_table.c
#     (ln_get_ell_body_equ_coords; Debian libnova-dev);
#   - with valgrind, the instructions a row of a week of one-minute
#     geocentric rows (perturbed; start-up included) as callgrind counts them.
# What it needs beyond the tests' packages: bash tools/install-packages bench.
#   bench/peers.sh [path/to/cometpos]   (CORE=N RUNS=N in the environment)
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
here=$(realpath "$(dirname "$0")")
elements=$(realpath "$here/../tests/data/CometEls_sample.txt")
core=${CORE:-1}
runs=${RUNS:-5}
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
python3 "$here/night/synthetic_comets.py" 1000 1 > CometEls.txt
python3 "$here/night/synthetic_comets.py" 30000 1 > CometEls30k.txt
cc -O2 -o libnova_table "$here/peers/libnova_table.c" -lnova -lm
cc -O2 -o cpu_time "$here/peers/cpu_time.c"

# The median CPU seconds (user + system, to the microsecond, of the process
# alone: bench/peers/cpu_time.c) of the runs of a command and its largest
# peak memory (KB).
cpu() {
  local times=() memory=0 seconds kilobytes
  for _ in $(seq "$runs"); do
    read -r seconds kilobytes < <(taskset -c "$core" ./cpu_time "$@")
    times+=("$seconds")
    ((kilobytes > memory)) && memory=$kilobytes
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")" "$memory"
}

versus() {  # a name, the program's arguments, --, the peer's command
  local name=$1
  shift
  local ours=()
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done
  shift
  read -r mine memory < <(cpu "$program" "${ours[@]}")
  read -r peer _ < <(cpu "$@")
  printf '%-34s cometpos %7.3f s %7s KB   peer %7.3f s   ratio %5.2f\n' "$name" "$mine" "$memory" "$peer" \
    "$(echo "$mine / $peer" | bc -l)"
}

site=(--site 48.21,16.37,200)
pyephem=(/usr/bin/python3 "$here/peers/pyephem_nights.py" CometEls.txt)
versus "night's list, epoch night" --elements CometEls.txt --night 2025-01-01 "${site[@]}" -- \
  "${pyephem[@]}" 2025-01-01 1 48.21 16.37 200
versus "night's list, a year later" --elements CometEls.txt --night 2026-01-01 "${site[@]}" -- \
  "${pyephem[@]}" 2026-01-01 1 48.21 16.37 200
versus "month's list" --elements CometEls.txt --night 2025-01-01 --to 2025-01-31 "${site[@]}" -- \
  "${pyephem[@]}" 2025-01-01 31 48.21 16.37 200
read -r seconds memory < <(cpu "$program" --elements CometEls30k.txt --night 2025-01-01 "${site[@]}")
printf '%-34s cometpos %7.3f s %7s KB\n' "night's list of 30,000 comets" "$seconds" "$memory"
read -r seconds memory < <(cpu "$program" --elements CometEls30k.txt --night 2026-01-01 "${site[@]}")
printf '%-34s cometpos %7.3f s %7s KB\n' "the same a year later" "$seconds" "$memory"

pons=(0.780788 0.954566 198.9883 255.8559 74.1918 2460421.6247 2460310.5 1)
versus "a year of daily rows" --comet 12P --elements "$elements" --from 2024-01-01 --to 2024-12-31 -- \
  ./libnova_table "${pons[@]}" 366
versus "ten years of daily rows" --comet 12P --elements "$elements" --from 2024-01-01 --to 2033-12-31 -- \
  ./libnova_table "${pons[@]}" 3653

command -v valgrind > /dev/null || exit 0
valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$program" --comet 12P --elements "$elements" \
  --from 2024-04-01 --to 2024-04-07T23:59 --step 1m > rows.txt 2> valgrind.txt
total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' valgrind.txt)
rows=$(grep -c '^2024-' rows.txt)
printf '%-34s %d instructions, %d rows: %.0f a row\n' "a week of one-minute rows" "$total" "$rows" \
  "$(echo "$total / $rows" | bc -l)"
