#!/usr/bin/env bash
# Builds and runs the whole test suite twice: with GCC, and with Clang under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build/gcc -j "$jobs"
ctest --test-dir build/gcc --output-on-failure -j "$jobs"

# The end-to-end decks (the fuzzing seeds and the example) under valgrind's memcheck: any memory
# error or leak fails the command.
memcheck=$(mktemp -d)
for d in fuzz/corpus/* examples/*.dat; do
  printf '%s\n%s\n%s\n' "$PWD/$d" "$memcheck/report" "$memcheck/cards" >"$memcheck/answers"
  rc=0
  valgrind -q --error-exitcode=99 --leak-check=full build/gcc/flowsynth <"$memcheck/answers" \
    >/dev/null 2>"$memcheck/log" || rc=$?
  if [ "$rc" -eq 99 ] || [ "$rc" -gt 3 ]; then
    cat "$memcheck/log"
    echo "memcheck: $d" >&2
    exit 1
  fi
done
rm -rf "$memcheck"
echo "memcheck: no error in $(ls fuzz/corpus/* examples/*.dat | wc -l) decks"

cmake -S . -B build/clang-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DFLOWSYNTH_SANITIZE=ON >/dev/null
cmake --build build/clang-san -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/clang-san --output-on-failure -j "$jobs"

# The fuzzing target (Clang, libFuzzer with both sanitizers): every seed deck of fuzz/corpus once,
# then a short fuzzing run from the seeds, bounded in time (FLOWSYNTH_FUZZ_SECONDS, 60 by
# default; 0 skips it). A finding fails the command and is kept in build/fuzz/findings/ to be
# turned into a regression deck (tests/decks/fuzz_*.dat, run by the test suite above).
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DFLOWSYNTH_FUZZ=ON -DFLOWSYNTH_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_deck
fuzz=build/fuzz/fuzz/fuzz_deck
findings=build/fuzz/findings
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings" "$scratch/corpus"
fuzz_run() {
  if ! "$fuzz" -artifact_prefix="$findings/" "$@" >"$scratch/fuzz.log" 2>&1; then
    tail -n 60 "$scratch/fuzz.log"
    echo "fuzz_deck found a fault; the deck is in $findings/" >&2
    exit 1
  fi
}
fuzz_run -runs=0 fuzz/corpus
echo "fuzz_deck: replayed the $(ls fuzz/corpus | wc -l) seed decks"
seconds=${FLOWSYNTH_FUZZ_SECONDS:-60}
if [ "$seconds" -gt 0 ]; then
  fuzz_run -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
    "$scratch/corpus" fuzz/corpus
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units)' "$scratch/fuzz.log"
fi
