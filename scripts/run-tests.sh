#!/usr/bin/env bash
# Builds and runs the whole test suite four times: with GCC, with Clang and libc++, with Clang
# under AddressSanitizer and UndefinedBehaviorSanitizer, and with Clang's Release build; between
# them the Windows programs under Wine against the GCC build's, and the chain's test under
# ThreadSanitizer; then the Python package's tests and the fuzzing targets. The project's own
# builds treat every warning as an error (FLOWSYNTH_WERROR); a user's build does not.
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

# The chain of threads of the generation under ThreadSanitizer (Clang): the chain's test alone,
# its runs on two and three threads against the job's thread on every deck it has; any report
# of the sanitizer fails the command.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DFLOWSYNTH_TSAN=ON -DFLOWSYNTH_WERROR=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target flowsynth_chain_tests
TSAN_OPTIONS="halt_on_error=1 exitcode=66" build/tsan/tests/flowsynth_chain_tests \
  --gtest_filter='GenerationChain.*:DefaultGenerationThreads.*' --gtest_brief=1
echo "ThreadSanitizer: no report on the chain's test"

# Clang's Release build as a user makes it, the clones of the vector loops included, with its
# tests: the two compilers build the same program, and each gives the same results.
cmake -S . -B build/clang-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=clang++ -DFLOWSYNTH_WERROR=ON >/dev/null
cmake --build build/clang-release -j "$jobs"
ctest --test-dir build/clang-release --output-on-failure -j "$jobs"

# The Python package's tests (pytest on Debian's interpreter, which has Debian's pandas; python3
# on PATH may be another) against the programs of the GCC build, whose installation they try
# too; then the README's Python example in a fresh clone's virtual environment.
FLOWSYNTH_BIN=$PWD/build/gcc FLOWSYNTH_BUILD=$PWD/build/gcc PYTHONPATH=$PWD/python \
  PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
bash scripts/check-python-example.sh build/gcc

# The fuzzing targets (Clang, libFuzzer with both sanitizers), one line each below: the target,
# its seeds, the inputs that fuzzing once found (each replayed once), the inputs' longest length
# and the number of inputs of a short fuzzing run from the seeds with a fixed seed, so that the
# same commit always fuzzes the same inputs (FLOWSYNTH_FUZZ_RUNS, when set, is that number for
# every target; 0 skips the runs). A finding fails the command and is kept in build/fuzz/findings/
# to be turned into a regression input (tests/decks/fuzz_*.dat for fuzz_deck,
# fuzz/regressions/TARGET/ for the others) with a case of the test suite above.
fuzz_targets=(
  "fuzz_deck       fuzz/corpus            tests/decks/fuzz_*.dat        8192   30000"
  "fuzz_csv_cards  fuzz/corpus_csv_cards  fuzz/regressions/csv_cards/*  16384  30000"
  "fuzz_run_cards  fuzz/corpus_run_cards  fuzz/regressions/run_cards/*  16384  30000"
  "fuzz_to_deck    fuzz/corpus_to_deck    fuzz/regressions/to_deck/*    8192   30000"
  "fuzz_describe   fuzz/corpus            fuzz/regressions/describe/*   8192   30000"
)
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DFLOWSYNTH_FUZZ=ON -DBUILD_TESTING=OFF -DFLOWSYNTH_WERROR=ON \
  >/dev/null
targets=()
for line in "${fuzz_targets[@]}"; do read -r target _ <<<"$line"; targets+=("$target"); done
cmake --build build/fuzz -j "$jobs" --target "${targets[@]}"
findings=build/fuzz/findings
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"
fuzz_run() {
  if ! "build/fuzz/fuzz/$target" -artifact_prefix="$findings/" "$@" >"$scratch/fuzz.log" 2>&1; then
    tail -n 60 "$scratch/fuzz.log"
    echo "$target found a fault; the input is in $findings/" >&2
    exit 1
  fi
}
for line in "${fuzz_targets[@]}"; do
  read -r target seeds found max_len runs <<<"$line"
  runs=${FLOWSYNTH_FUZZ_RUNS:-$runs}
  # shellcheck disable=SC2206  # the pattern of the inputs found is expanded here
  replay=($found)
  [ -e "${replay[0]}" ] || replay=()
  fuzz_run -runs=1 "$seeds"/* "${replay[@]}"
  echo "$target: replayed the $(ls "$seeds" | wc -l) seeds and ${#replay[@]} inputs found"
  if [ "$runs" -gt 0 ]; then
    mkdir -p "$scratch/corpus-$target"
    fuzz_run -seed=1 -runs="$runs" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
      "$scratch/corpus-$target" "$seeds"
    echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$scratch/fuzz.log")"
  fi
done
