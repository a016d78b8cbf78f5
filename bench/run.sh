#!/usr/bin/env bash
# The whole-run benchmark: builds the Release program in build/bench-rel and runs it on the
# benchmark decks (bench.dat, 10,000 generated years in one pass; the same with 1,000 and
# 100,000 years; bench-2pass.dat, 10,000 years in two passes). For each it prints the median wall
# time of several runs (the decks taking turns), the report and card bytes, the report throughput
# and the peak resident memory; the 10,000-year deck again confined to two processors and to one
# (taskset), as on a smaller machine, where the program generates ahead on fewer threads or on
# none; then the time per generated year, the Fortran formatted WRITE of the same machine
# (../shared/perf-baseline/run.sh, beside the clone) and the ratio of the two throughputs; and
# the validation report of a 10,000-year run of the Colorado example against the run's time;
# flowsynth-cards to-csv --deck of the 100,000-year run's card file against the run's time.
# Not part of the test suite: it takes about a minute.
# Usage: bash bench/run.sh [RUNS]   (RUNS: runs per deck, 7 by default; 3 for 100,000 years)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v gfortran >/dev/null || need+=(gfortran)
[ -x /usr/bin/time ] || need+=(time)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

cmake -S . -B build/bench-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/bench-rel -j "$(nproc 2>/dev/null || echo 2)" --target flowsynth \
  flowsynth-cards flowsynth-validate >/dev/null
program=$PWD/build/bench-rel/flowsynth
cards_program=$PWD/build/bench-rel/flowsynth-cards
validate=$PWD/build/bench-rel/flowsynth-validate

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A deck with NYRG (columns 33-40 of the first job-control card, line 4) set to $2.
with_years() {
  awk -v n="$2" 'NR == 4 { printf "%s%8d%s\n", substr($0, 1, 32), n, substr($0, 41); next }
                 { print }' "$1"
}
with_years bench/bench.dat 1000 >"$work/bench-1k.dat"
cp bench/bench.dat "$work/bench-10k.dat"
with_years bench/bench.dat 100000 >"$work/bench-100k.dat"
cp bench/bench-2pass.dat "$work/bench-2pass.dat"

# once NAME: one run of the program on $work/NAME.dat, writing new files (as a user's run does:
# truncating the last run's files in the page cache would be timed too); adds its wall time to
# TIMES[NAME] and keeps its exit status in STATUS[NAME]. With `confine` set (a taskset command),
# the run is confined to its processors.
confine=()
declare -A TIMES STATUS
once() {
  local name=$1 s e rc=0
  printf '%s\n%s\n%s\n' "$work/$name.dat" "$work/$name.report" "$work/$name.cards" \
    >"$work/$name.answers"
  rm -f "$work/$name.report" "$work/$name.cards"
  s=$EPOCHREALTIME
  "${confine[@]}" "$program" <"$work/$name.answers" >/dev/null 2>"$work/$name.stderr" || rc=$?
  e=$EPOCHREALTIME
  TIMES[$name]+="$s $e "
  STATUS[$name]=$rc
}

printf '%-22s %9s %11s %11s %9s %9s\n' deck 'wall ms' 'report B' 'cards B' 'MB/s' 'peak KB'
declare -A WALL MBS
# row NAME LABEL [KEY]: the median wall time of the runs of NAME, the bytes of its last run's
# files, the throughput and the peak resident set of one more run (under /usr/bin/time); the
# figures are kept under KEY (NAME by default).
row() {
  local name=$1 key=${3:-$1} wall rpt crd rss mbs
  if [ "${STATUS[$name]}" -ne 0 ]; then
    printf '%-22s not yet runnable (exit status %d: %s)\n' "$2" "${STATUS[$name]}" \
      "$(head -n 1 "$work/$name.stderr")"
    return 0
  fi
  wall=$(printf '%s\n' ${TIMES[$name]} | paste - - | awk '{ print $2 - $1 }' | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  [ -n "${BENCH_DEBUG:-}" ] && printf '%s\n' ${TIMES[$name]} | paste - - |
    awk '{ printf "  %.1f ms\n", ($2 - $1) * 1000 }' >&2
  rpt=$(stat -c %s "$work/$name.report")
  crd=$(stat -c %s "$work/$name.cards")
  /usr/bin/time -f '%M' -o "$work/rusage" "${confine[@]}" "$program" <"$work/$name.answers" \
    >/dev/null 2>&1
  rss=$(tail -n 1 "$work/rusage")
  mbs=$(awk -v b="$rpt" -v s="$wall" 'BEGIN { printf "%.1f", b / s / 1e6 }')
  WALL[$key]=$wall
  MBS[$key]=$mbs
  printf '%-22s %9.1f %11d %11d %9s %9d\n' "$2" "$(awk -v s="$wall" 'BEGIN { print s * 1000 }')" \
    "$rpt" "$crd" "$mbs" "$rss"
}

# The decks take turns, round after round, so that a minute in which the machine is slower
# weighs on all of them alike (the time per year compares them); the 100,000-year deck runs in
# 3 of the rounds only, spread over them. A deck that fails runs no more.
long=$(( runs < 3 ? runs : 3 ))
for ((i = 0; i < runs; i++)); do
  for name in bench-1k bench-10k bench-100k bench-2pass; do
    [ "${STATUS[$name]:-0}" -eq 0 ] || continue
    [ "$name" = bench-100k ] && [ $(( (i + 1) * long / runs )) -eq $(( i * long / runs )) ] &&
      continue
    once "$name"
  done
done
for name in bench-1k bench-10k bench-100k bench-2pass; do row "$name" "$name.dat"; done
if command -v taskset >/dev/null && [ "$(nproc)" -gt 2 ]; then
  cp "$work/bench-10k.dat" "$work/bench-10k-2.dat"
  cp "$work/bench-10k.dat" "$work/bench-10k-1.dat"
  for cpus in 2 1; do
    confine=(taskset -c "0-$((cpus - 1))")
    for ((i = 0; i < runs; i++)); do once "bench-10k-$cpus"; done
    row "bench-10k-$cpus" "bench-10k.dat, $cpus CPU"
  done
  confine=()
fi

# The cost of a generated year: the whole run divided by the years, and the cost beyond the run
# of 1,000 years (which takes away the work that does not depend on the years: the start of the
# program, the analysis of the recorded flows).
echo
awk -v a="${WALL[bench-1k]}" -v b="${WALL[bench-10k]}" -v c="${WALL[bench-100k]}" 'BEGIN {
  printf "time per generated year:     %.2f us at 10,000 years, %.2f us at 100,000 (ratio %.3f)\n",
         b / 1e4 * 1e6, c / 1e5 * 1e6, (c / 1e5) / (b / 1e4)
  m1 = (b - a) / 9000; m2 = (c - a) / 99000
  printf "time per year beyond 1,000:  %.2f us at 10,000 years, %.2f us at 100,000 (ratio %.3f)\n",
         m1 * 1e6, m2 * 1e6, m2 / m1
}'

# The validation report of the Colorado example (examples/colorado/colorado.dat) with 10,000
# synthetic years: the median time of flowsynth-validate reading the deck and the run's cards
# and writing the page and its CSV, against the median time of the run itself (aim: below 5x).
echo
with_years examples/colorado/colorado.dat 10000 >"$work/colorado-10k.dat"
vtimes=""
for ((i = 0; i < runs; i++)); do
  once colorado-10k
  s=$EPOCHREALTIME
  "$validate" --deck "$work/colorado-10k.dat" "$work/colorado-10k.cards" \
    -o "$work/colorado-10k.html" --csv "$work/colorado-10k.csv"
  e=$EPOCHREALTIME
  vtimes+="$s $e "
done
pairs_median() { paste - - | awk '{ print $2 - $1 }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
run_s=$(printf '%s\n' ${TIMES[colorado-10k]} | pairs_median)
val_s=$(printf '%s\n' $vtimes | pairs_median)
awk -v r="$run_s" -v v="$val_s" -v h="$(stat -c %s "$work/colorado-10k.html")" \
    -v c="$(stat -c %s "$work/colorado-10k.csv")" 'BEGIN {
  printf "validation report of colorado.dat, 10,000 years: run %.1f ms, report %.1f ms (page %d B, csv %d B) = %.2f x the run (aim: below 5)\n",
         r * 1000, v * 1000, h, c, v / r
}'

# The 100,000-year run's card file back to CSV with its deck (flowsynth-cards to-csv --deck),
# against the time the run took to write it: rounds of the run and of to-csv, to a new file as
# a user's redirection writes it and to /dev/null (the reading alone); the medians of each, the
# bytes and the peak resident memory of to-csv. Then the same confined to one processor, where
# the run generates on no thread of its own, as to-csv never does.
# to_csv_rounds LABEL: with `confine` set, confined as the runs of `once` are.
to_csv_rounds() {
  local label=$1 i s e r c n run_ms=() csv_ms=() null_ms=()
  median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  for ((i = 0; i < long; i++)); do
    TIMES[bench-100k]=""
    once bench-100k
    run_ms+=("$(printf '%s\n' ${TIMES[bench-100k]} | awk '{ s = $1; getline; print ($1 - s) * 1000 }')")
    rm -f "$work/bench-100k.csv"
    s=$EPOCHREALTIME
    "${confine[@]}" "$cards_program" to-csv --deck "$work/bench-100k.dat" \
      "$work/bench-100k.cards" >"$work/bench-100k.csv" 2>/dev/null
    e=$EPOCHREALTIME
    csv_ms+=("$(awk -v s="$s" -v e="$e" 'BEGIN { print (e - s) * 1000 }')")
    s=$EPOCHREALTIME
    "${confine[@]}" "$cards_program" to-csv --deck "$work/bench-100k.dat" \
      "$work/bench-100k.cards" >/dev/null 2>&1
    e=$EPOCHREALTIME
    null_ms+=("$(awk -v s="$s" -v e="$e" 'BEGIN { print (e - s) * 1000 }')")
  done
  r=$(printf '%s\n' "${run_ms[@]}" | median)
  c=$(printf '%s\n' "${csv_ms[@]}" | median)
  n=$(printf '%s\n' "${null_ms[@]}" | median)
  awk -v l="$label" -v r="$r" -v c="$c" -v n="$n" 'BEGIN {
    printf "  %-16s %.1f ms to a file, %.1f ms to /dev/null; the run %.1f ms: %.2f and %.2f x\n",
           l, c, n, r, c / r, n / r
  }'
}
if [ "${STATUS[bench-100k]}" -eq 0 ]; then
  echo
  /usr/bin/time -f '%M' -o "$work/rusage" "$cards_program" to-csv --deck "$work/bench-100k.dat" \
    "$work/bench-100k.cards" >"$work/bench-100k.csv" 2>/dev/null
  printf 'to-csv --deck of bench-100k.dat cards (%d B, CSV %d B, peak %d KB):\n' \
    "$(stat -c %s "$work/bench-100k.cards")" "$(stat -c %s "$work/bench-100k.csv")" \
    "$(tail -n 1 "$work/rusage")"
  to_csv_rounds "all processors:"
  if command -v taskset >/dev/null && [ "$(nproc)" -gt 2 ]; then
    confine=(taskset -c 0)
    to_csv_rounds "one processor:"
    confine=()
  fi
fi

echo
baseline=../shared/perf-baseline/run.sh
if [ -f "$baseline" ]; then
  bash "$baseline" | tee "$work/fortran"
  fortran=$(awk '$2 == "(1X,I4,I6,12I8,I10)" { print $3 }' "$work/fortran")
  awk -v p="${MBS[bench-10k]}" -v f="$fortran" 'BEGIN {
    printf "report throughput on bench.dat: %.1f MB/s = %.2f x the Fortran WRITE of integer rows (%.1f MB/s)\n",
           p, p / f, f
  }'
else
  echo "no $baseline beside the clone: no comparison with the Fortran WRITE"
fi
