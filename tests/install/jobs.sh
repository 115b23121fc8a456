#!/bin/sh
# The front door's targets build with the jobs GSX_JOBS gives: the Makefile and the scripts it runs
# copied beside stand-ins for scripts/deps, cmake, cpack and ctest, which say how they were called
# (and for xvfb-run, which runs what it is given).
#   jobs.sh SOURCE
set -eu
src=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
mkdir -p "$t/top/scripts" "$t/top/build" "$t/bin"
cp "$src/Makefile" "$t/top/"
cp "$src/scripts/build" "$src/scripts/check" "$src/scripts/run-ctest" "$t/top/scripts/"
printf '#!/bin/sh\n' > "$t/top/scripts/deps"
touch "$t/top/build/build.ninja"
for tool in cmake cpack ctest; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tool" "$t" > "$t/bin/$tool"
done
printf '#!/bin/sh\nshift 3\nexec "$@"\n' > "$t/bin/xvfb-run"
chmod +x "$t/top/scripts/build" "$t/top/scripts/deps" "$t/bin/cmake" "$t/bin/cpack" "$t/bin/ctest" "$t/bin/xvfb-run"
for target in build install deb check; do
    rm -f "$t/calls"
    GSX_JOBS=3 PATH="$t/bin:$PATH" make -s -C "$t/top" $target DESTDIR="$t/stage" >/dev/null
    grep -q "^cmake --build .* -j3\$" "$t/calls" || fail "make $target built with: $(cat "$t/calls")"
done
# make check runs the unit tests alone, with the same jobs.
grep -q "^ctest .* -j3 .* -L unit\$" "$t/calls" || fail "make check tested with: $(cat "$t/calls")"
rm -f "$t/calls"
PATH="$t/bin:$PATH" make -s -C "$t/top" build >/dev/null
grep -q "^cmake --build .* -j$(nproc)\$" "$t/calls" || fail "without GSX_JOBS make built with: $(cat "$t/calls")"
