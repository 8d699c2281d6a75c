#!/usr/bin/env bash
# The night's lists on hostile element files, as whole processes under
# /usr/bin/time -v: 200,000 ordinary lines (bench/night/synthetic_comets.py,
# 34 MB, under the 64 MiB limit of an element file) and 4,000 orbits of
# periods of days whose epoch lies ten years from the night
# (bench/memory/short_periods.py), each the night's list and a month's.
# Prints each run's peak memory (the bound: 512 MB), exit status, elapsed
# time and the last line it wrote on standard error. The files are made in
# a temporary folder and removed.
#   bench/lists_memory.sh [path/to/cometpos]     (from the repository's top)
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
here=$(realpath "$(dirname "$0")")
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
python3 "$here/night/synthetic_comets.py" 200000 1 > ordinary.txt
python3 "$here/memory/short_periods.py" 4000 1 20150310 > short.txt

measure() {  # a name, then the arguments
  local name=$1
  shift
  local status=0
  /usr/bin/time -v "$program" "$@" > out.txt 2> err.txt || status=$?
  local kilobytes elapsed said
  kilobytes=$(sed -n 's/.*Maximum resident set size (kbytes): //p' err.txt)
  elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' err.txt)
  said=$(grep -v '^	' err.txt | grep -v '^Command exited' | tail -n 1 || true)
  printf '%-44s %7d MB  status %d  %8s  %s\n' "$name" $((kilobytes / 1024)) "$status" "$elapsed" "$said"
}
site=(--site 48.21,16.37,200)
echo "$(wc -l < ordinary.txt) ordinary lines, $(($(wc -c < ordinary.txt) >> 20)) MB; $(wc -l < short.txt) short periods"
measure "200,000 ordinary lines, a night" --elements ordinary.txt --night 2025-03-01 "${site[@]}"
measure "4,000 short periods, a night" --elements short.txt --night 2025-03-01 "${site[@]}"
measure "4,000 short periods, a month with picture" --elements short.txt --night 2025-03-01 --for 31 "${site[@]}" \
  --plot month.svg
