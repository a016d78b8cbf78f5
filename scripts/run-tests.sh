#!/usr/bin/env bash
# Builds and runs the whole test suite four times: with GCC, with Clang and libc++, with Clang
# under AddressSanitizer and UndefinedBehaviorSanitizer, and with Clang's Release build; between
# them the Windows programs under Wine against the GCC build's; then the fuzzing target. The
# project's own builds treat every warning as an error (FLOWSYNTH_WERROR); a user's build does
# not.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

# The compilers, libraries and tools of the build and the tests (chromium renders the validation
# page), installed when missing.
bash scripts/install-deps.sh test

cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=g++ -DFLOWSYNTH_WERROR=ON >/dev/null
cmake --build build/gcc -j "$jobs"
ctest --test-dir build/gcc --output-on-failure -j "$jobs"

# The end-to-end decks (the fuzzing seeds, the decks that fuzzing found and the examples) under
# valgrind's memcheck: any memory error or leak fails the command.
memcheck=$(mktemp -d)
decks=(fuzz/corpus/* tests/decks/fuzz_*.dat examples/*.dat examples/*/*.dat)
for d in "${decks[@]}"; do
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
echo "memcheck: no error in ${#decks[@]} decks"

# The Windows programs (MinGW-w64) under Wine against the GCC build's, and their zip.
bash scripts/windows-tests.sh build/gcc

# Clang with libc++, the C++ library of macOS: the programs and the tests, GoogleTest built from
# its sources with libc++.
cmake -S . -B build/libcxx -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DFLOWSYNTH_LIBCXX=ON -DFLOWSYNTH_WERROR=ON >/dev/null
cmake --build build/libcxx -j "$jobs"
ctest --test-dir build/libcxx --output-on-failure -j "$jobs"

# Without the AVX-512 and AVX2 clones of the vector loops, so that the suite runs the code of
# every x86-64 processor too (the GCC build above takes the AVX-512 or AVX2 code where the
# processor has it).
cmake -S . -B build/clang-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DFLOWSYNTH_SANITIZE=ON -DFLOWSYNTH_WERROR=ON \
  -DFLOWSYNTH_VECTOR_CLONES=OFF >/dev/null
cmake --build build/clang-san -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/clang-san --output-on-failure -j "$jobs"

# Clang's Release build as a user makes it, the clones of the vector loops included, with its
# tests: the two compilers build the same program, and each gives the same results.
cmake -S . -B build/clang-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=clang++ -DFLOWSYNTH_WERROR=ON >/dev/null
cmake --build build/clang-release -j "$jobs"
ctest --test-dir build/clang-release --output-on-failure -j "$jobs"

# The fuzzing target (Clang, libFuzzer with both sanitizers): every seed deck of fuzz/corpus and
# every deck that fuzzing once found once, then a short fuzzing run from the seeds with a fixed
# seed and a fixed number of inputs (FLOWSYNTH_FUZZ_RUNS, 30000 by default, about a minute; 0
# skips it), so that the same commit always fuzzes the same decks. A finding fails the command
# and is kept in build/fuzz/findings/ to be turned into a regression deck (tests/decks/fuzz_*.dat,
# run by the test suite above).
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DFLOWSYNTH_FUZZ=ON -DBUILD_TESTING=OFF -DFLOWSYNTH_WERROR=ON \
  >/dev/null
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
found=(tests/decks/fuzz_*.dat)
fuzz_run -runs=1 fuzz/corpus/* "${found[@]}"
echo "fuzz_deck: replayed the $(ls fuzz/corpus | wc -l) seed decks and ${#found[@]} found decks"
runs=${FLOWSYNTH_FUZZ_RUNS:-30000}
if [ "$runs" -gt 0 ]; then
  fuzz_run -seed=1 -runs="$runs" -max_len=8192 -timeout=10 -print_final_stats=1 \
    "$scratch/corpus" fuzz/corpus
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$scratch/fuzz.log"
fi
