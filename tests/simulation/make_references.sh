#!/bin/sh
# Regenerates the calendar's reference tables in tests/data/calendar/ (or the folder given):
# the Japanese holiday list and an independent ephemeris, both pinned npm packages, turned
# into small text files by make_references.js. The tests read the committed tables; run this
# only to check them or after changing make_references.js or a pinned version:
#     sh tests/simulation/make_references.sh && git diff --stat tests/data/calendar
# Needs node and npm on PATH and access to the npm registry; the packages go to a temporary
# folder that is removed afterwards.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../data/calendar"}
holiday_jp=2.5.1
astronomy=2.1.19
for tool in node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "make_references: '$tool' is not on PATH; regenerating the calendar tables needs Node.js and npm" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! npm install --prefix "$work" --no-audit --no-fund --no-save --loglevel=error \
    "@holiday-jp/holiday_jp@$holiday_jp" "astronomy-engine@$astronomy"; then
  echo "make_references: npm install failed (is the npm registry reachable?)" >&2
  exit 1
fi
mkdir -p "$out"
NODE_PATH="$work/node_modules" node "$here/make_references.js" "$out"
