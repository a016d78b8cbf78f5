#!/usr/bin/env bash
# Makes the seed inputs of the fuzzing targets fuzz_csv_cards and fuzz_run_cards from the
# example's table and the tests' decks, with the programs of a build (build/gcc by default;
# FLOWSYNTH_BIN names another folder): fuzz/corpus_csv_cards/ holds a command line and a small
# CSV table each, fuzz/corpus_run_cards/ a deck, a line "%%" and the card file of its run.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${FLOWSYNTH_BIN:-build/gcc}
csv_seeds=fuzz/corpus_csv_cards
run_seeds=fuzz/corpus_run_cards
rm -rf "$csv_seeds" "$run_seeds"
mkdir -p "$csv_seeds" "$run_seeds"
table=examples/colorado/colorado_us_monthly.csv

# Two stations over the water years 1921-1923, as the example makes its deck; one station's
# first months missing (an empty flow); the same table with other names, delimiter and markers.
{
  echo "--opening-month 10 --scale 0.001 --station 09095500=102 --station 09152500=103"
  awk -F, 'NR == 1 { print; next }
           ($1 == "09095500" || $1 == "09152500") && $2 >= 1921 && ($2 < 1924 ||
             ($2 == 1924 && $3 < 10)) {
             if ($1 == "09152500" && $2 == 1921 && $3 < 4) print $1 "," $2 "," $3 ",";
             else print }' "$table"
} >"$csv_seeds/two_stations.csv"
{
  echo "--opening-month 1 --delimiter ; --columns station=site_no,flow=value" \
    "--first-year 1922 --last-year 1922 --negative-as-missing"
  awk -F, 'NR == 1 { print "site_no;month;year;value"; next }
           $1 == "09180500" && $2 >= 1921 && $2 <= 1923 {
             v = ($3 == 7) ? "NA" : ($3 == 8 ? "-5" : $4); print $1 ";" $3 ";" $2 ";" v }' \
    "$table"
} >"$csv_seeds/renamed_columns.csv"
{
  echo "--opening-month 4 --delimiter tab --scale 0.01"
  printf 'station_id\tyear\tmonth\tflow\n'
  awk -F, '$1 == "09072500" && $2 == 1950 { print "\"" $1 "\"\t" $2 "\t" $3 "\t" $4 ".5" }
           $1 == "09072500" && $2 == 1951 && $3 <= 3 { print $1 "\t" $2 "\t" $3 "\tNaN" }' "$table"
} >"$csv_seeds/tabs_quotes.csv"

# The decks of runs that punch flows or statistics, each with the card file of its run; three
# of them generate flows that the validation page compares.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for deck in fuzz/corpus/flows_consistency.dat fuzz/corpus/flows_projections.dat \
            fuzz/corpus/flows_two_passes.dat fuzz/corpus/flows_missing.dat \
            fuzz/corpus/flows_one_short.dat fuzz/corpus/stats_general.dat \
            tests/decks/golden_three_gauges.dat tests/decks/deck_two_stations_missing.txt \
            tests/decks/stats_flows_too_wide.dat tests/decks/fuzz_projection_after_record.dat; do
  name=$(basename "${deck%.*}")
  "$bin/flowsynth" "$deck" "$work/report" "$work/cards" >/dev/null 2>&1 || true
  { cat "$deck"; echo "%%"; cat "$work/cards"; } >"$run_seeds/$name.txt"
done
echo "$(ls "$csv_seeds" | wc -l) seeds in $csv_seeds, $(ls "$run_seeds" | wc -l) in $run_seeds"
