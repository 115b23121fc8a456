#!/bin/sh
# Fetches the calendar's reference data once into the build folder: the Japanese holiday
# list and an independent ephemeris, both pinned npm packages, turned into small text files
# by make_references.js. Needs node and npm on PATH and access to the npm registry.
set -eu
out=$1
here=$(cd "$(dirname "$0")" && pwd)
holiday_jp=2.5.1
astronomy=2.1.19
stamp="$out/.done-$holiday_jp-$astronomy-$(cksum < "$here/make_references.js" | cut -d" " -f1)"
[ -f "$stamp" ] && exit 0
for tool in node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "fetch_references: '$tool' is not on PATH; the calendar reference tests need Node.js and npm" >&2
    exit 1
  fi
done
mkdir -p "$out/npm"
if ! npm install --prefix "$out/npm" --no-audit --no-fund --no-save --loglevel=error \
    "@holiday-jp/holiday_jp@$holiday_jp" "astronomy-engine@$astronomy"; then
  echo "fetch_references: npm install failed (is the npm registry reachable?)" >&2
  exit 1
fi
NODE_PATH="$out/npm/node_modules" node "$here/make_references.js" "$out"
touch "$stamp"
