#!/usr/bin/env bash
# Makes colorado.dat, the bundled example deck, from the monthly natural flows of
# colorado_us_monthly.csv (acre-feet, calendar years 1921-2020):
#   - four gauges: 102 Colorado River near Cameo, 103 Gunnison River near Grand Junction,
#     104 Dolores River near Cisco and 105 Colorado River near Cisco, which is the downstream
#     station of a tandem group with the three above it. The most upstream gauge (Glenwood
#     Springs) is left out: a job holds five series, and the combination of Cameo and the
#     Gunnison (the river below their junction) takes the fifth;
#   - analysis years opening in October, flows in thousands of acre-feet (scale 0.001), the 99
#     complete years October 1921 - September 2020;
#   - to show the reconstitution of missing months, the Dolores record is taken to start in
#     October 1926: its first five years are left out and filled from the other gauges;
#   - 200 years of synthetic flows in periods of 100 years, flow and statistics punch, volumes
#     of the completed record by periods of 20 years.
# Usage: bash examples/colorado/make-deck.sh
# It builds flowsynth-cards in build/release, unless FLOWSYNTH_CARDS names a built one.
set -euo pipefail
cd "$(dirname "$0")/../.."
cards="${FLOWSYNTH_CARDS:-}"
if [ -z "$cards" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build/release --target flowsynth-cards -j "$(nproc 2>/dev/null || echo 2)"
  cards=build/release/flowsynth-cards
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
awk -F, 'NR == 1 { print; next }
         $1 == "09180000" && ($2 < 1926 || ($2 == 1926 && $3 < 10)) { print $1 "," $2 "," $3 ","; next }
         { print }' examples/colorado/colorado_us_monthly.csv > "$work/flows.csv"
# The stations of the single pass leave Glenwood Springs out; the combination of Cameo and the
# Gunnison, the tandem group of Cisco below Cameo, the Gunnison and the Dolores, and the
# consistency test that keeps the Gunnison's standard deviations near Cameo's.
"$cards" to-deck --opening-month 10 --scale 0.001 --first-year 1921 --last-year 2019 \
  --station 09095500=102 --station 09152500=103 --station 09180000=104 --station 09180500=105 \
  --title ' UPPER COLORADO RIVER NATURAL FLOWS, OCTOBER 1921 - SEPTEMBER 2020' \
  --title 'THOUSANDS OF ACRE-FEET AT 102 CAMEO, 103 GUNNISON, 104 DOLORES, 105 CISCO' \
  --title 'DOLORES RECORD TAKEN FROM OCTOBER 1926; 200 YEARS OF SYNTHETIC FLOWS' \
  --generate-years 200 --period-years 100 --record-periods 20 --punch-flows --punch-statistics \
  --combination 09095500*1.00,09152500*1.00 --tandem 09180500=09095500,09152500,09180000 \
  --consistency 09095500=09152500 --pass 09095500,09152500,09180000,09180500 \
  "$work/flows.csv" -o "$work/colorado.dat"
mv "$work/colorado.dat" examples/colorado/colorado.dat
