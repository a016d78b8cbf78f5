#!/usr/bin/env bash
# Makes flows.dat, the flow cards of the Colorado example deck, from the monthly natural flows of
# colorado_us_monthly.csv (acre-feet, five gauges, calendar years 1921-2020):
#   - water years opening in October, flows in thousands of acre-feet (scale 0.001);
#   - the 99 complete water years 1921-2019 (October 1921 to September 2020): the table starts
#     in January 1921 and ends in December 2020, so the water years 1920 and 2020 would each
#     lack months at all five gauges at once, and all 101 water years would not fit a deck;
#   - the one negative natural flow (09072500, March 2013, -19,607 acre-feet) cannot stand on a
#     flow card, which reads -1 or less as a missing month: it is written as a missing month,
#     which flowsynth reconstitutes from the other gauges;
#   - station numbers 101-105 from the most upstream gauge to Cisco, in the order of the table,
#     so that Cisco, the downstream station of the tandem group, takes the last slot.
# Usage: bash examples/colorado/make-flows.sh
# It builds flowsynth-cards in build/release, unless FLOWSYNTH_CARDS names a built one.
set -euo pipefail
cd "$(dirname "$0")/../.."
cards="${FLOWSYNTH_CARDS:-}"
if [ -z "$cards" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFLOWSYNTH_TESTS=OFF >/dev/null
  cmake --build build/release --target flowsynth-cards -j "$(nproc 2>/dev/null || echo 2)"
  cards=build/release/flowsynth-cards
fi

out="$(mktemp examples/colorado/flows.dat.XXXXXX)"
trap 'rm -f "$out"' EXIT
"$cards" to-cards --opening-month 10 --scale 0.001 \
  --first-year 1921 --last-year 2019 --negative-as-missing \
  --station 09072500=101 --station 09095500=102 --station 09152500=103 \
  --station 09180000=104 --station 09180500=105 \
  examples/colorado/colorado_us_monthly.csv > "$out"
chmod 644 "$out"
mv "$out" examples/colorado/flows.dat
trap - EXIT
