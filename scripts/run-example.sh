#!/usr/bin/env bash
# Builds the program and runs it on the bundled example deck (four Colorado River gauges,
# examples/colorado/colorado.dat); the report goes to
# example.rpt and the card images to example.crd, and the report is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)"
printf 'examples/colorado/colorado.dat\nexample.rpt\nexample.crd\n' | build/release/flowsynth
echo
cat example.rpt
