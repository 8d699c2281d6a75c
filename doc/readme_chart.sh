#!/usr/bin/env bash
# The README's finder charts and brightness graph, made by the program
# itself and drawn by headless Chromium:
#   doc/readme_chart.sh [path/to/cometpos]     (from the repository's top)
# writes doc/chart_12P.png, doc/graph_12P.png, doc/chart_tonight.png (the
# chart of README's first screen, from the tests' element file),
# doc/chart_2019Y4A.png (a telescopic chart of C/2019 Y4-A (ATLAS) at m1 14
# in April 2020, with an eyepiece's field and its close approach to NGC 2366),
# doc/chart_12P_1deg.png (a 1° field with a 40′ eyepiece, Hipparcos alone)
# doc/night_A3.png and doc/nights_A3.png (the night and the month of nights
# of C/2023 A3 at Albuquerque), and doc/light_curve_hale_bopp.png (the light
# curve of Hale-Bopp's fit to its ICQ records, tests/data/observations).
set -euo pipefail
program=$(realpath "${1:-build/app/cometpos}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" --comet 12P --elements tests/data/CometEls_sample.txt --from 2024-02-01 --to 2024-05-01 \
  --chart "$work/chart_12P.svg" --plot "$work/graph_12P.svg" > /dev/null
"$program" --comet "C/2023 A3" --elements tests/data/CometEls_sample.txt --site 35.08,-106.65 \
  --from 2024-10-15T01:30Z --to 2024-10-19T01:30Z --chart "$work/chart_tonight.svg" > /dev/null
# the 1° chart of README's Tycho-2 section as it is before `--update stars`:
# an empty data folder, so Hipparcos alone
XDG_DATA_HOME="$work/no-data" "$program" --comet 12P --elements tests/data/CometEls_sample.txt \
  --from 2024-03-01 --to 2024-03-03 --step 6h --chart "$work/chart_12P_1deg.svg" --field 1 --fov 40 \
  --chart-mag 12 > /dev/null 2>&1
"$program" --comet "C/2019 Y4-A" --elements tests/data/CometEls_sample.txt --from 2020-04-01 --to 2020-04-08 \
  --step 12h --field 6 --fov 60 --approaches --dso-mag 13 --within 30 --chart "$work/chart_2019Y4A.svg" > /dev/null
night=(--comet "C/2023 A3" --elements tests/data/CometEls_sample.txt --site 35.0844,-106.6504,1500)
"$program" "${night[@]}" --night 2024-10-14 --plot "$work/night_A3.svg" > /dev/null
"$program" "${night[@]}" --night 2024-10-01 --for 31 --plot "$work/nights_A3.svg" > /dev/null
observations=tests/data/observations
"$program" --comet Hale-Bopp --elements "$observations/hale-bopp-elements.txt" \
  --observations "$observations/hale-bopp-icq.txt" --fit --plot "$work/light_curve_hale_bopp.svg" > /dev/null
sandbox=()
if [ "$(id -u)" = 0 ]; then sandbox=(--no-sandbox); fi
for name in chart_12P graph_12P chart_tonight chart_2019Y4A chart_12P_1deg night_A3 nights_A3; do
  chromium "${sandbox[@]}" --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" \
    --screenshot="$PWD/doc/$name.png" --window-size=1123,794 "file://$work/$name.svg" > /dev/null 2>&1
done
chromium "${sandbox[@]}" --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" \
  --screenshot="$PWD/doc/light_curve_hale_bopp.png" --window-size=1000,640 \
  "file://$work/light_curve_hale_bopp.svg" > /dev/null 2>&1
ls -l doc/chart_12P.png doc/chart_12P_1deg.png doc/graph_12P.png doc/chart_tonight.png doc/chart_2019Y4A.png doc/night_A3.png doc/nights_A3.png doc/light_curve_hale_bopp.png
