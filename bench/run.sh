#!/usr/bin/env bash
# The whole-run benchmark: builds the Release program in build/bench-rel and runs it on the
# benchmark decks: bench.dat (10,000 generated years in one pass) confined to one processor and
# to three (taskset), and, on three, the same deck with 1,000 and 100,000 years and the two-pass
# variant bench-2pass.dat; once each with 1,000,000 years for the peak memory. For each it prints
# the median wall and processor time (user + sys) of several runs (the decks taking turns), the
# report and card bytes, the report throughput and the peak resident memory; then the Fortran
# formatted WRITE of the same machine (../shared/perf-baseline/run.sh, beside the clone, or
# PERF_BASELINE), run before and after the decks, and the three figures the program is held to:
# the report throughput on one processor and on three against the Fortran WRITE, and the
# processor time of the run on three processors against the run on one. Then the validation
# report of a 10,000-year run of the Colorado example against the run's time, and
# flowsynth-cards to-csv --deck of the 100,000-year run's card file against the run's time.
# Then the flows of a 10,000-year run read into a DataFrame by the Python package, against the
# run.
# Not part of the test suite: it takes two to three minutes.
# Usage: bash bench/run.sh [RUNS]   (RUNS: runs per deck, 9 by default; 3 for 100,000 years)
#   BENCH_CPUS: the three processors to run on (by default the last three the process may use);
#   the one-processor runs take each of them in turn, round after round, so that a processor
#   slower than the others (a virtual machine's may be) weighs on both figures alike.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
baseline=${PERF_BASELINE:-../shared/perf-baseline/run.sh}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v gfortran >/dev/null || need+=(gfortran)
command -v taskset >/dev/null || need+=(util-linux)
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

# The processors: three of those the process may run on, and each of them alone.
# each_cpu LIST: the processors of a list such as 3,5-7, one a line.
each_cpu() {
  tr ',' '\n' <<<"$1" | awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c }'
}
if [ -n "${BENCH_CPUS:-}" ]; then
  three=$BENCH_CPUS
else
  three=$(each_cpu "$(taskset -cp $$ | sed 's/.*: //')" | tail -n 3 | paste -sd,)
fi
mapfile -t alone < <(each_cpu "$three")
one=${alone[0]}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A deck with NYRG (columns 33-40 of the first job-control card, line 4) set to $2.
with_years() {
  awk -v n="$2" 'NR == 4 { printf "%s%8d%s\n", substr($0, 1, 32), n, substr($0, 41); next }
                 { print }' "$1"
}
with_years bench/bench.dat 1000 >"$work/bench-1k.dat"
cp bench/bench.dat "$work/bench-10k.dat"
cp bench/bench.dat "$work/bench-10k-1cpu.dat"
with_years bench/bench.dat 100000 >"$work/bench-100k.dat"
with_years bench/bench.dat 1000000 >"$work/bench-1m.dat"
cp bench/bench-2pass.dat "$work/bench-2pass.dat"

# confined CPUS COMMAND...: COMMAND on the processors CPUS, or on all of them for "all".
confined() {
  local cpus=$1
  shift
  if [ "$cpus" = all ]; then "$@"; else taskset -c "$cpus" "$@"; fi
}

# once NAME CPUS: one run of the program on $work/NAME.dat confined to CPUS, writing new files
# (as a user's run does: truncating the last run's files in the page cache would be timed too);
# adds its wall and processor time to WALLS[NAME] and PTIMES[NAME] and keeps its exit status in
# STATUS[NAME].
declare -A WALLS PTIMES STATUS
once() {
  local name=$1 cpus=$2 t rc=0
  printf '%s\n%s\n%s\n' "$work/$name.dat" "$work/$name.report" "$work/$name.cards" \
    >"$work/$name.answers"
  rm -f "$work/$name.report" "$work/$name.cards"
  # The shell that times the run is confined itself, so that the time is the program's alone,
  # as the Fortran WRITE's is, not that of taskset starting it too (2 ms here).
  out=$( (
    [ "$cpus" = all ] || taskset -cp "$cpus" "$BASHPID" >/dev/null
    TIMEFORMAT='%3R %3U %3S'
    { time "$program" <"$work/$name.answers" >/dev/null 2>"$work/$name.stderr" || rc=$?; } 2>&1
    echo "$rc"
  ))
  t=$(head -n 1 <<<"$out")
  WALLS[$name]+="$(awk '{ print $1 }' <<<"$t") "
  PTIMES[$name]+="$(awk '{ print $2 + $3 }' <<<"$t") "
  STATUS[$name]=$(tail -n 1 <<<"$out")
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

fortran() {
  if [ -f "$baseline" ]; then
    bash "$baseline" | awk '$2 == "(1X,I4,I6,12I8,I10)" { print $3 }'
  fi
}

printf 'processors: %s, and each of them alone in turn\n\n' "$three"
fortran_before=$(fortran)

# The decks take turns, round after round, so that a minute in which the machine is slower
# weighs on all of them alike; the 100,000-year deck runs in 3 of the rounds only, spread over
# them. A deck that fails runs no more.
long=$(( runs < 3 ? runs : 3 ))
for ((i = 0; i < runs; i++)); do
  for name in bench-10k-1cpu bench-10k bench-1k bench-100k bench-2pass; do
    [ "${STATUS[$name]:-0}" -eq 0 ] || continue
    [ "$name" = bench-100k ] && [ $(( (i + 1) * long / runs )) -eq $(( i * long / runs )) ] &&
      continue
    if [ "$name" = bench-10k-1cpu ]; then
      once "$name" "${alone[i % ${#alone[@]}]}"
    else
      once "$name" "$three"
    fi
  done
done
fortran_after=$(fortran)

printf '%-28s %8s %8s %11s %11s %8s %9s\n' deck 'wall ms' 'cpu ms' 'report B' 'cards B' 'MB/s' \
  'peak KB'
declare -A WALL PTIME MBS
# row NAME LABEL CPUS: the median wall and processor time of the runs of NAME, the bytes of its
# last run's files, the throughput and the peak resident set of one more run (/usr/bin/time).
row() {
  local name=$1 cpus=$3 wall ptime rpt crd rss mbs
  if [ "${STATUS[$name]}" -ne 0 ]; then
    printf '%-28s not runnable (exit status %d: %s)\n' "$2" "${STATUS[$name]}" \
      "$(head -n 1 "$work/$name.stderr")"
    return 0
  fi
  wall=$(median ${WALLS[$name]})
  ptime=$(median ${PTIMES[$name]})
  rpt=$(stat -c %s "$work/$name.report")
  crd=$(stat -c %s "$work/$name.cards")
  /usr/bin/time -f '%M' -o "$work/rusage" taskset -c "$cpus" "$program" \
    <"$work/$name.answers" >/dev/null 2>&1
  rss=$(tail -n 1 "$work/rusage")
  mbs=$(awk -v b="$rpt" -v s="$wall" 'BEGIN { printf "%.1f", b / s / 1e6 }')
  WALL[$name]=$wall
  PTIME[$name]=$ptime
  MBS[$name]=$mbs
  printf '%-28s %8.1f %8.1f %11d %11d %8s %9d\n' "$2" \
    "$(awk -v s="$wall" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$ptime" 'BEGIN { print s * 1000 }')" "$rpt" "$crd" "$mbs" "$rss"
}
row bench-10k-1cpu "bench.dat, 1 processor" "$one"
row bench-10k "bench.dat, 3 processors" "$three"
row bench-1k "1,000 years, 3 processors" "$three"
row bench-100k "100,000 years, 3 processors" "$three"
row bench-2pass "bench-2pass.dat, 3 processors" "$three"
# The longest run, once on each, for its peak memory: its report is some 650 MB.
for cpus in "$one" "$three"; do
  rm -f "$work/bench-1m.report" "$work/bench-1m.cards"
  printf '%s\n%s\n%s\n' "$work/bench-1m.dat" "$work/bench-1m.report" "$work/bench-1m.cards" |
    /usr/bin/time -f '%e %M' -o "$work/rusage" taskset -c "$cpus" "$program" >/dev/null 2>&1
  read -r secs kb <"$work/rusage"
  printf '%-28s %8.0f %8s %11d %11d %8s %9d\n' "1,000,000 years, cpus $cpus" \
    "$(awk -v s="$secs" 'BEGIN { print s * 1000 }')" - "$(stat -c %s "$work/bench-1m.report")" \
    "$(stat -c %s "$work/bench-1m.cards")" - "$kb"
done
rm -f "$work/bench-1m.report" "$work/bench-1m.cards"

echo
if [ -z "$fortran_before" ] || [ -z "$fortran_after" ]; then
  echo "no $baseline: no comparison with the Fortran WRITE"
else
  awk -v b="$fortran_before" -v a="$fortran_after" -v one="${MBS[bench-10k-1cpu]}" \
      -v three="${MBS[bench-10k]}" -v ps="${PTIME[bench-10k-1cpu]}" \
      -v pt="${PTIME[bench-10k]}" 'BEGIN {
    f = (a + b) / 2
    printf "Fortran WRITE of (1X,I4,I6,12I8,I10): %.1f MB/s before the decks, %.1f after; %.1f on average\n", b, a, f
    printf "report throughput on 1 processor:   %6.1f MB/s = %.2f x the Fortran WRITE (at least 2)\n", one, one / f
    printf "report throughput on 3 processors:  %6.1f MB/s = %.2f x the Fortran WRITE (at least 3.5)\n", three, three / f
    printf "processor time on 3 against 1:      %.1f ms / %.1f ms = %.2f (at most 1.3)\n", pt * 1000, ps * 1000, pt / ps
  }'
fi

# The validation report of the Colorado example (examples/colorado/colorado.dat) with 10,000
# synthetic years: the median time of flowsynth-validate reading the deck and the run's cards
# and writing the page and its CSV, against the median time of the run itself (aim: below 3x).
echo
with_years examples/colorado/colorado.dat 10000 >"$work/colorado-10k.dat"
vtimes=()
for ((i = 0; i < runs; i++)); do
  once colorado-10k all
  s=$EPOCHREALTIME
  "$validate" --deck "$work/colorado-10k.dat" "$work/colorado-10k.cards" \
    -o "$work/colorado-10k.html" --csv "$work/colorado-10k.csv"
  e=$EPOCHREALTIME
  vtimes+=("$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')")
done
awk -v r="$(median ${WALLS[colorado-10k]})" -v v="$(median "${vtimes[@]}")" \
    -v h="$(stat -c %s "$work/colorado-10k.html")" -v c="$(stat -c %s "$work/colorado-10k.csv")" 'BEGIN {
  printf "validation report of colorado.dat, 10,000 years: run %.1f ms, report %.1f ms (page %d B, csv %d B) = %.2f x the run (aim: below 3)\n",
         r * 1000, v * 1000, h, c, v / r
}'

# The 100,000-year run's card file back to CSV with its deck (flowsynth-cards to-csv --deck),
# against the time the run took to write it: rounds of the run and of to-csv, to a new file as
# a user's redirection writes it and to /dev/null (the reading alone); the medians of each, the
# bytes and the peak resident memory of to-csv. Then the same confined to one processor, where
# the run generates on no thread of its own, as to-csv never does.
# to_csv_rounds LABEL CPUS: the rounds confined to CPUS ("all" for none).
to_csv_rounds() {
  local label=$1 cpus=$2 i s e csv_ms=() null_ms=()
  WALLS[bench-100k]=""
  for ((i = 0; i < long; i++)); do
    once bench-100k "$cpus"
    rm -f "$work/bench-100k.csv"
    s=$EPOCHREALTIME
    confined "$cpus" "$cards_program" to-csv --deck "$work/bench-100k.dat" \
      "$work/bench-100k.cards" >"$work/bench-100k.csv" 2>/dev/null
    e=$EPOCHREALTIME
    csv_ms+=("$(awk -v s="$s" -v e="$e" 'BEGIN { print (e - s) * 1000 }')")
    s=$EPOCHREALTIME
    confined "$cpus" "$cards_program" to-csv --deck "$work/bench-100k.dat" \
      "$work/bench-100k.cards" >/dev/null 2>&1
    e=$EPOCHREALTIME
    null_ms+=("$(awk -v s="$s" -v e="$e" 'BEGIN { print (e - s) * 1000 }')")
  done
  awk -v l="$label" -v r="$(median ${WALLS[bench-100k]})" -v c="$(median "${csv_ms[@]}")" \
      -v n="$(median "${null_ms[@]}")" 'BEGIN {
    printf "  %-16s %.1f ms to a file, %.1f ms to /dev/null; the run %.1f ms: %.2f and %.2f x\n",
           l, c, n, r * 1000, c / (r * 1000), n / (r * 1000)
  }'
}
if [ "${STATUS[bench-100k]}" -eq 0 ]; then
  echo
  /usr/bin/time -f '%M' -o "$work/rusage" "$cards_program" to-csv --deck "$work/bench-100k.dat" \
    "$work/bench-100k.cards" >"$work/bench-100k.csv" 2>/dev/null
  printf 'to-csv --deck of bench-100k.dat cards (%d B, CSV %d B, peak %d KB):\n' \
    "$(stat -c %s "$work/bench-100k.cards")" "$(stat -c %s "$work/bench-100k.csv")" \
    "$(tail -n 1 "$work/rusage")"
  to_csv_rounds "all processors:" all
  to_csv_rounds "one processor:" "$one"
fi

# The Python package (python/flowsynth): the flows of a 10,000-year run of bench.dat read into a
# DataFrame (Result.flows: to-csv --deck and the parsing of its table) against the time of the
# run itself, both from Python, on all processors and confined to one (aim: below 10 x). It
# needs an interpreter with pandas: Debian's, not necessarily python3 on PATH.
echo
python=/usr/bin/python3
if [ -x "$python" ] && "$python" -c 'import pandas, numpy' 2>/dev/null; then
  for cpus in all "$one"; do
    printf '%-16s ' "$([ "$cpus" = all ] && echo 'all processors:' || echo 'one processor:')"
    FLOWSYNTH_BIN=$(dirname "$program") PYTHONPATH=$PWD/python PYTHONDONTWRITEBYTECODE=1 \
      confined "$cpus" "$python" bench/python_flows.py bench/bench.dat "$runs"
  done
else
  echo "no /usr/bin/python3 with pandas and numpy: no benchmark of the Python package"
fi
