#!/usr/bin/env bash
# The program as a process: one scripted session of 100,000 requested dates
# on standard input, the console to /dev/null, the printer in a temporary
# folder. Prints the elapsed time and the peak memory.
#   bench/dialogue.sh [path/to/cometpos] [dates]
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
dates=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The 1986 comet, one date a day from a year before perihelion onwards.
awk -v n="$dates" 'BEGIN {
  print "1986\n2\n9.459\n0.587104\n0.967277\n111.8466\n58.1440\n162.2421"
  for (i = 0; i < n; i++) {
    printf "1985\n2\n%d.25\n%s\n", 9 + i % 730, (i + 1 < n ? "Y" : "N")
  }
}' > "$work/typed.txt"

cd "$work"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -v "$program" < typed.txt > /dev/null 2> time.txt
  grep -E "Elapsed \(wall clock\)|Maximum resident set size" time.txt
else
  echo "(/usr/bin/time not found: elapsed time only; Debian package 'time' gives the peak memory)"
  TIMEFORMAT='elapsed %3R s'
  time "$program" < typed.txt > /dev/null
fi
echo "printer.txt: $(wc -c < printer.txt) bytes, $(grep -c 'Date:' printer.txt) reports"
