#!/usr/bin/env bash
# Makes the validation reports of the bundled example with flowsynth-validate:
#   - validation.html and validation.csv: the run of colorado.dat as bundled, 200 synthetic
#     years, which cut into 2 traces as long as the 99-year record: the warnings of a bound at
#     work (Cameo in March) and each trace's statistics as dots;
#   - validation-10000.html: the same deck with 10,000 synthetic years (colorado-10000.dat,
#     NYRG changed on the first job-control card), 101 traces, enough for the distribution of
#     each statistic over the traces and the test of every recorded statistic against it;
#   - ../../docs/validation.png, the README's screenshot of the 10,000-year page, when Debian's
#     chromium is installed.
# Usage: bash examples/colorado/make-validation.sh
# It builds both commands in build/release, unless FLOWSYNTH_BIN names a folder holding built
# ones.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${FLOWSYNTH_BIN:-}"
if [ -z "$bin" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" \
    --target flowsynth flowsynth-validate
  bin=build/release
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp examples/colorado/colorado.dat "$work/colorado.dat"
# NYRG is columns 33-40 of the first job-control card (line 4).
awk 'NR == 4 { printf "%s%8d%s\n", substr($0, 1, 32), 10000, substr($0, 41); next } { print }' \
  examples/colorado/colorado.dat >"$work/colorado-10000.dat"

for name in colorado colorado-10000; do
  printf '%s\n%s\n%s\n' "$work/$name.dat" "$work/$name.rpt" "$work/$name.crd" |
    "$bin/flowsynth" >/dev/null
done
"$bin/flowsynth-validate" --deck "$work/colorado.dat" "$work/colorado.crd" \
  -o examples/colorado/validation.html --csv examples/colorado/validation.csv
"$bin/flowsynth-validate" --deck "$work/colorado-10000.dat" "$work/colorado-10000.crd" \
  -o examples/colorado/validation-10000.html

if command -v chromium >/dev/null; then
  sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" "${sandbox[@]}" \
    --hide-scrollbars --window-size=1300,2700 --screenshot="$PWD/docs/validation.png" \
    "file://$PWD/examples/colorado/validation-10000.html" >/dev/null 2>&1
fi
