#!/usr/bin/env bash
# Makes the benchmark decks from the monthly natural flows of
# examples/colorado/colorado_us_monthly.csv (acre-feet, five gauges, calendar years 1921-2020):
#   - all five gauges, 101 Glenwood Springs, 102 Cameo, 103 Gunnison, 104 Dolores and 105 Cisco,
#     analysis years opening in October, thousands of acre-feet, the 99 complete water years
#     1921-2019; 105 is the downstream station of a tandem group with 102, 103 and 104;
#   - missing months for the reconstitution: the first four years of Glenwood Springs, the
#     water years 1961-1963 of the Dolores, six scattered months of the Gunnison, and the one
#     negative natural flow (Glenwood Springs, March 2013);
#   - 10,000 years of synthetic flows in periods of 100 years, flow and statistics punch, volumes
#     of the completed record by periods of 20 years.
# bench.dat is the job in one pass. bench-2pass.dat is the same stations in two passes: pass 1
# analyses 101-103 (102 below 101), pass 2 keeps 102 and 103 and adds 104 and 105 (105 below
# 102, 103 and 104). run.sh derives the decks of 1,000 and 100,000 years from these two.
# Usage: bash bench/make-deck.sh
# It builds flowsynth-cards in build/bench-rel, unless FLOWSYNTH_CARDS names a built one.
set -euo pipefail
cd "$(dirname "$0")/.."
cards="${FLOWSYNTH_CARDS:-}"
if [ -z "$cards" ]; then
  cmake -S . -B build/bench-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build/bench-rel --target flowsynth-cards -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
  cards=build/bench-rel/flowsynth-cards
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Months removed: an empty flow is a missing month.
awk -F, 'NR == 1 { print; next }
         $1 == "09072500" && ($2 < 1925 || ($2 == 1925 && $3 < 10)) { print $1 "," $2 "," $3 ","; next }
         $1 == "09180000" && (($2 == 1961 && $3 >= 10) || $2 == 1962 || $2 == 1963 ||
                              ($2 == 1964 && $3 < 10)) { print $1 "," $2 "," $3 ","; next }
         $1 == "09152500" && (($2 == 1934 && $3 == 7) || ($2 == 1950 && $3 == 2) ||
                              ($2 == 1977 && $3 == 8) || ($2 == 1977 && $3 == 9) ||
                              ($2 == 1999 && $3 == 12) || ($2 == 2011 && $3 == 5)) {
           print $1 "," $2 "," $3 ","; next }
         { print }' examples/colorado/colorado_us_monthly.csv > "$work/flows.csv"
# The flow cards of the given gauges, with the end card.
flow_cards() {
  local -a ids=()
  for s in "$@"; do ids+=(--station "$s"); done
  local keep
  keep=$(printf '%s\n' "$@" | cut -d= -f1 | paste -sd'|')
  awk -F, -v keep="^($keep)\$" 'NR == 1 || $1 ~ keep' "$work/flows.csv" > "$work/some.csv"
  "$cards" to-cards --opening-month 10 --scale 0.001 --first-year 1921 --last-year 2019 \
    --negative-as-missing "${ids[@]}" "$work/some.csv" 2>/dev/null
}
all=(09072500=101 09095500=102 09152500=103 09180000=104 09180500=105)
ending_job() {
  echo 'A END OF THE RUN'
  echo ' '
  echo ' '
  echo '    1921      10       0       0       0       0       0       0       0       0'
  echo '       0       0       0       0       0       0       0       0'
}

{
  # Title cards, then the job-control cards "(1X,I7,9I8)":
  #   IYRA IMNTH IANAL MXRCS NYRG NYMXG NPASS IPCHQ IPCHS NSTA
  #   NCOMB NTNDM NCSTY IGNRL NPROJ IYRPJ MTHPJ LYRPJ
  echo 'A BENCHMARK: FIVE UPPER COLORADO RIVER GAUGES, OCTOBER 1921 - SEPTEMBER 2020'
  echo ' THOUSANDS OF ACRE-FEET: 101 GLENWOOD, 102 CAMEO, 103 GUNNISON, 104 DOLORES, 105 CISCO'
  echo ' MISSING MONTHS AT 101, 103 AND 104; 10000 YEARS OF SYNTHETIC FLOWS IN ONE PASS'
  echo '    1921      10       1      20   10000     100       1       1       1       0'
  echo '       0       1       1       0       0       0       0       0'
  # The tandem group: Cisco below Cameo, the Gunnison and the Dolores.
  echo '     105       3     102     103     104'
  # The consistency test: the Gunnison's standard deviations kept near Cameo's.
  echo '     102     103'
  flow_cards "${all[@]}"
  ending_job
} > "$work/bench.dat"

{
  echo 'A BENCHMARK: FIVE UPPER COLORADO RIVER GAUGES, OCTOBER 1921 - SEPTEMBER 2020'
  echo ' THOUSANDS OF ACRE-FEET: 101 GLENWOOD, 102 CAMEO, 103 GUNNISON, 104 DOLORES, 105 CISCO'
  echo ' MISSING MONTHS AT 101, 103 AND 104; 10000 YEARS OF SYNTHETIC FLOWS IN TWO PASSES'
  echo '    1921      10       1      20   10000     100       2       1       1       0'
  echo '       0       1       0       0       0       0       0       0'
  # Pass 1: Cameo below Glenwood Springs.
  echo '     102       1     101'
  flow_cards 09072500=101 09095500=102 09152500=103
  # Pass 2: Cameo and the Gunnison kept; Cisco below Cameo, the Gunnison and the Dolores.
  echo '       2     102     103'
  echo '     105       3     102     103     104'
  flow_cards 09180000=104 09180500=105
  ending_job
} > "$work/bench-2pass.dat"

mv "$work/bench.dat" bench/bench.dat
mv "$work/bench-2pass.dat" bench/bench-2pass.dat
