#!/usr/bin/env bash
# Runs the Python example of README.md as a reader would: in a fresh clone of the repository's
# last commit, the README's commands that make a virtual environment (taking Debian's pandas and
# numpy) and install the package from python/ with pip, offline, then its example, with the
# programs of BIN on PATH; then the blocks of docs/python.md one after the other. Fails when a
# command or an example fails.
# Usage: bash scripts/check-python-example.sh BIN
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:?usage: check-python-example.sh BIN (the folder of the built programs)}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A fresh clone of the last commit; outside a git checkout (a source archive), a copy of the
# tree without its builds.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git clone -q . "$work/clone"
else
  mkdir "$work/clone"
  tar --exclude=./build --exclude=./.venv -cf - . | tar -xf - -C "$work/clone"
fi
# The README's blocks that follow the line <!-- python: install --> and <!-- python: example -->.
block() {
  awk -v mark="<!-- python: $1 -->" '$0 == mark { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$work/clone/README.md"
}
block install >"$work/install.sh"
block example >"$work/example.py"
[ -s "$work/install.sh" ] && [ -s "$work/example.py" ] || {
  echo "check-python-example: README.md has no Python install or example block" >&2
  exit 1
}
cd "$work/clone"
PATH="$bin:$PATH" bash -euo pipefail "$work/install.sh" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
PATH="$bin:$PATH" MPLBACKEND=Agg .venv/bin/python "$work/example.py"
awk '/^```python/ { inside = 1; next } inside && /^```/ { inside = 0; next } inside { print }' \
  docs/python.md >"$work/docs.py"
PATH="$bin:$PATH" MPLBACKEND=Agg .venv/bin/python "$work/docs.py" >"$work/docs.log" 2>&1 ||
  { cat "$work/docs.log"; exit 1; }
echo "check-python-example: the Python examples of README.md and docs/python.md ran in a fresh" \
  "clone's virtual environment"
