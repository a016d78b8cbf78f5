#!/usr/bin/env bash
# Builds the Windows programs (MinGW-w64, cmake/mingw-w64-x86_64.cmake) and its zip, and runs
# them under Wine beside the Linux programs of the build folder given (build/gcc by default): the
# report (the processing stamp of its heading masked), the cards, standard error and the exit
# status of every end-to-end deck and of a 10,000-year run of the benchmark deck must be the
# Linux ones byte for byte; a deck with CR LF line ends reads as the deck; paths with drive
# letters, rooted paths and backslashes work as arguments and as console answers; the outputs
# that would overwrite the deck, or mix report and cards, are refused as on Linux (status 3,
# nothing written), a deck named in other letters included; the companion programs write the
# example's deck, tables and validation page as on Linux.
# Usage: bash scripts/windows-tests.sh [LINUX_BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux=$root/${1:-build/gcc}
win=$root/build/windows
jobs=$(nproc 2>/dev/null || echo 2)

cmake --no-warn-unused-cli -S . -B "$win" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DFLOWSYNTH_WERROR=ON >/dev/null
cmake --build "$win" -j "$jobs"
(cd "$win" && cpack >/dev/null)
zip_file=$win/flowsynth-1.0.0-win64.zip
listing=$(cmake -E tar tf "$zip_file")
for f in flowsynth.exe flowsynth-cards.exe flowsynth-validate.exe README.md manuals/flowsynth.txt \
  manuals/flowsynth-cards.txt manuals/flowsynth-validate.txt examples/colorado/colorado.dat \
  examples/colorado/README.md; do
  if ! grep -qx "flowsynth-1.0.0-win64/$f" <<<"$listing"; then
    echo "windows: $f is not in $zip_file" >&2
    exit 1
  fi
done
echo "windows: $(basename "$zip_file") holds the programs, the guide, the manuals and the example"

fail() {
  echo "windows: $*" >&2
  exit 1
}

# The Windows programs as the zip holds them.
scratch=$(mktemp -d)
cmake -E chdir "$scratch" cmake -E tar xf "$zip_file"
bin=$scratch/flowsynth-1.0.0-win64

# Wine's own prefix in the build folder; its first start makes it (some seconds). One server
# serves every run of the script, and stops with it.
export WINEPREFIX=$win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || wine=wine
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1 || fail "Wine could not make its prefix in $WINEPREFIX"
fi
# (A server that runs already, the prefix's first one, stays as it is.)
"$server" -p 60 2>/dev/null || true
trap '"$server" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT

mask() { sed 's/Processing : .\{23\}/Processing : STAMP/' "$1"; }

# run_both NAME ARGS...: runs flowsynth on Linux and under Wine in folders of their own (names of
# one length: a file name holds at most 80 characters, and the messages name them), with the
# same arguments (relative paths, from the repository's root), and compares.
run_both() {
  local name=$1
  shift
  local l=$scratch/lin/$name w=$scratch/win/$name rl=0 rw=0
  mkdir -p "$l" "$w"
  "$linux/flowsynth" "$@" "$l/report" "$l/cards" >/dev/null 2>"$l/err" || rl=$?
  "$wine" "$bin/flowsynth.exe" "$@" "$w/report" "$w/cards" >/dev/null 2>"$w/err" || rw=$?
  [ "$rl" = "$rw" ] || fail "$*: status $rw under Wine, $rl on Linux"
  # Standard error is text on Windows: its lines end in CR LF there.
  sed -i -e "s|$w/|$l/|g" -e 's/\r$//' "$w/err"
  if ! cmp -s "$l/err" "$w/err"; then
    diff "$l/err" "$w/err" | head -5
    fail "$*: standard error differs"
  fi
  if [ -f "$l/report" ]; then
    cmp -s <(mask "$l/report") <(mask "$w/report") || fail "$*: the report differs"
  fi
  if [ -f "$l/cards" ]; then
    cmp -s "$l/cards" "$w/cards" || fail "$*: the cards differ"
  fi
}

decks=(tests/decks/*.dat tests/decks/*.txt tests/decks/*.deck fuzz/corpus/* examples/*.dat
       examples/*/*.dat bench/bench.dat)
for i in "${!decks[@]}"; do
  run_both "d$i" "${decks[$i]}"
done
echo "windows: ${#decks[@]} decks (bench/bench.dat: 10,000 years) give the Linux reports, cards," \
     "messages and statuses"

# The example with CR LF line ends, named by a rooted path, a drive letter and backslashes.
sed 's/$/\r/' examples/colorado/colorado.dat >"$scratch/crlf.dat"
run_both example examples/colorado/colorado.dat
expected=$scratch/lin/example
zpath="Z:${scratch//\//\\}"
for deck in "$scratch/crlf.dat" "Z:$scratch/crlf.dat" "$zpath\\crlf.dat"; do
  out=$scratch/paths
  rm -rf "$out" && mkdir -p "$out"
  "$wine" "$bin/flowsynth.exe" "$deck" -o "$zpath\\paths\\r.rpt" --cards "$scratch/paths/c.crd" \
    >/dev/null || fail "$deck: status $?"
  cmp -s <(mask "$expected/report") <(mask "$out/r.rpt") || fail "$deck: the report differs"
  cmp -s "$expected/cards" "$out/c.crd" || fail "$deck: the cards differ"
  # The same names as console answers.
  rm -f "$out"/*
  printf '%s\r\n%s\r\n%s\r\n' "$deck" "$zpath\\paths\\r.rpt" "$scratch/paths/c.crd" |
    "$wine" "$bin/flowsynth.exe" >/dev/null || fail "$deck: status $? from the console answers"
  cmp -s <(mask "$expected/report") <(mask "$out/r.rpt") ||
    fail "$deck (console): the report differs"
  cmp -s "$expected/cards" "$out/c.crd" || fail "$deck (console): the cards differ"
done
echo "windows: a CR LF deck named by rooted, drive-letter and backslashed paths, as arguments and" \
     "as console answers"

# The CR LF deck read from standard input ("-"), and described by flowsynth-cards: what Linux
# gives for the deck itself.
out=$scratch/piped
mkdir -p "$out"
"$wine" "$bin/flowsynth.exe" - -o "$out/r.rpt" -c "$out/c.crd" <"$scratch/crlf.dat" >/dev/null ||
  fail "a deck on standard input: status $?"
cmp -s <(mask "$expected/report") <(mask "$out/r.rpt") || fail "a deck on standard input: the report differs"
cmp -s "$expected/cards" "$out/c.crd" || fail "a deck on standard input: the cards differ"
"$linux/flowsynth-cards" describe examples/colorado/colorado.dat >"$out/linux.txt"
"$wine" "$bin/flowsynth-cards.exe" describe examples/colorado/colorado.dat >"$out/win.txt" ||
  fail "describe: status $?"
cmp -s "$out/linux.txt" "$out/win.txt" || fail "describe: the description differs"
echo "windows: a CR LF deck read from standard input, and the example's description, as on Linux"

# The outputs refused: each case the arguments, the status and the message's end; the deck
# must be left as it was and no other file made.
cd "$scratch"
report_over="the report would overwrite the deck; nothing was written"
cards_over="the card images would overwrite the deck; nothing was written"
mixed="the report and the card images would be mixed in one file; nothing was written"
refusals=(
  "t.dat t.dat x.crd|3|$report_over"
  "t.dat x.rpt t.dat|3|$cards_over"
  "t.dat x.rpt x.rpt|3|$mixed"
  "t.dat T.DAT x.crd|3|$report_over"
  "t.dat .\\t.dat x.crd|3|$report_over"
  "t.dat $zpath\\refuse\\T.dat x.crd|3|$report_over"
  "t.dat x.rpt X.RPT|3|$mixed"
  "t.dat x.rpt sub/../X.rpt.|3|$mixed"
  "t.dat a.rpt b.crd|0|"
)
for case in "${refusals[@]}"; do
  IFS='|' read -r args status message <<<"$case"
  rm -rf refuse && mkdir -p refuse/sub && cp "$root/examples/colorado/colorado.dat" refuse/t.dat
  rc=0
  # shellcheck disable=SC2086
  (cd refuse && "$wine" "$bin/flowsynth.exe" $args >/dev/null 2>err) || rc=$?
  [ "$rc" = "$status" ] || fail "flowsynth.exe $args: status $rc, not $status"
  cmp -s refuse/t.dat "$root/examples/colorado/colorado.dat" ||
    fail "flowsynth.exe $args: the deck changed"
  if [ "$status" = 3 ]; then
    grep -qF -- "$message" refuse/err || fail "flowsynth.exe $args: $(cat refuse/err)"
    [ "$(ls refuse)" = "$(printf 'err\nsub\nt.dat')" ] ||
      fail "flowsynth.exe $args: wrote $(ls refuse)"
  fi
done
# On Linux the same refusals, with their statuses, but for the other letters: another file there.
cp "$root/examples/colorado/colorado.dat" t.dat
for args in "t.dat t.dat x.crd" "t.dat x.rpt t.dat" "t.dat x.rpt x.rpt"; do
  rc=0
  # shellcheck disable=SC2086
  "$linux/flowsynth" $args >/dev/null 2>&1 || rc=$?
  [ "$rc" = 3 ] || fail "flowsynth $args on Linux: status $rc, not 3"
done
cd "$root"
echo "windows: ${#refusals[@]} cases of outputs refused or taken as on Linux"

# The companion programs on the example: the deck made from the table of flows, the table of the
# run's cards, and the validation page with its CSV, the outputs named by rooted paths.
awk -F, 'NR == 1 { print; next }
         $1 == "09072500" { next }
         { print }' examples/colorado/colorado_us_monthly.csv >"$scratch/flows.csv"
cards_args=(to-cards --opening-month 10 --scale 0.001 --first-year 1921 --last-year 2019
            --station "09095500=102" --station "09152500=103" --station "09180000=104"
            --station "09180500=105")
companions() {  # RUNNER PROGRAMS_FOLDER SUFFIX OUT: the companions' outputs into OUT
  local run=$1 cards=$2/flowsynth-cards$3 validate=$2/flowsynth-validate$3 out=$4
  local deck=examples/colorado/colorado.dat
  mkdir -p "$out"
  $run "$cards" "${cards_args[@]}" "$scratch/flows.csv" >"$out/flows.dat"
  $run "$cards" to-csv --deck "$deck" --scale 0.001 --station 09095500=102 \
    --statistics "$out/statistics.csv" "$expected/cards" >"$out/flows.csv"
  $run "$validate" --deck "$deck" "$expected/cards" -o "$out/page.html" --csv "$out/page.csv"
}
companions "" "$linux" "" "$scratch/companions-linux" 2>"$scratch/companions-linux.err"
companions "$wine" "$bin" .exe "$scratch/companions-windows" \
  2>"$scratch/companions-windows.err"
sed -i 's/\r$//' "$scratch/companions-windows.err"
cmp -s "$scratch/companions-linux.err" "$scratch/companions-windows.err" ||
  fail "the companions' messages differ"
for f in flows.dat flows.csv statistics.csv page.html page.csv; do
  cmp -s "$scratch/companions-linux/$f" "$scratch/companions-windows/$f" ||
    fail "the companions' $f differs"
done
# Written again over the page of before (a new file beside it, moved over it), and the CSV
# into the device NUL, written in place.
out=$scratch/companions-windows
(cd "$out" && "$wine" "$bin/flowsynth-validate.exe" --deck "$root/examples/colorado/colorado.dat" \
  "$expected/cards" -o page.html --csv NUL 2>/dev/null) || fail "the page written again: status $?"
cmp -s "$scratch/companions-linux/page.html" "$out/page.html" ||
  fail "the page written again differs"
[ ! -e "$out/NUL" ] && [ -z "$(find "$out" -name '.page.html*')" ] ||
  fail "the page written again left $(ls -a "$out")"
echo "windows: flowsynth-cards and flowsynth-validate write the example's deck, tables and page" \
     "as on Linux, the page again over itself and the CSV into NUL"

# The companions' outputs that are an input, or the other output, by other letters or slashes:
# refused with status 3, nothing written. Each case the program, its arguments and the message.
rm -rf "$scratch/refuse" && mkdir -p "$scratch/refuse/sub"
cp examples/colorado/colorado.dat "$scratch/refuse/t.dat"
cp "$expected/cards" "$scratch/refuse/t.crd"
companion_refusals=(
  "flowsynth-validate|--deck t.dat t.crd -o T.DAT|-o T.DAT: is the input file t.dat"
  "flowsynth-validate|--deck t.dat t.crd -o .\\T.CRD|-o .\\T.CRD: is the input file t.crd"
  "flowsynth-validate|--deck t.dat t.crd -o p.html --csv P.HTML|--csv P.HTML: is the page's file"
  "flowsynth-cards|to-csv --deck t.dat --statistics sub\\..\\T.CRD t.crd|the card file being read"
)
for case in "${companion_refusals[@]}"; do
  IFS='|' read -r program args message <<<"$case"
  rc=0
  # shellcheck disable=SC2086
  (cd "$scratch/refuse" && "$wine" "$bin/$program.exe" $args >out 2>err) || rc=$?
  [ "$rc" = 3 ] || fail "$program.exe $args: status $rc, not 3"
  r=$scratch/refuse
  grep -qF -- "$message" "$r/err" || fail "$program.exe $args: $(cat "$r/err")"
  cmp -s "$r/t.dat" examples/colorado/colorado.dat || fail "$program.exe $args: the deck changed"
  cmp -s "$r/t.crd" "$expected/cards" || fail "$program.exe $args: the cards changed"
  [ ! -s "$r/out" ] && [ "$(ls "$r")" = "$(printf 'err\nout\nsub\nt.crd\nt.dat')" ] ||
    fail "$program.exe $args: wrote $(ls "$r")"
done
echo "windows: ${#companion_refusals[@]} outputs of the companions refused as inputs or as the" \
     "other output"
