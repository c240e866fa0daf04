#!/bin/sh
# Builds the differential test natively (host g++ and libonig-dev) and runs it.
# Usage: run-onig-diff.sh SOURCE_ROOT OUTPUT_FOLDER [ROUNDS]
set -e
src="$1"
out="$2"
rounds="${3:-20000}"
if [ ! -f /usr/include/oniguruma.h ]; then
  echo "libonig-dev is not installed (apt-get install libonig-dev)" >&2
  exit 1
fi
mkdir -p "$out"
exe="$out/twjre-onig-diff"
if [ ! -x "$exe" ] || [ -n "$(find "$src/regex/twjre" -name '*.cpp' -newer "$exe" -o -name '*.h' -newer "$exe")" ]; then
  g++ -O2 -std=c++17 -Wall -I"$src" -o "$exe" \
    "$src/regex/twjre/tools/OnigDiff.cpp" "$src/regex/twjre/JreEngine.cpp" -lonig
fi
exec "$exe" "$rounds"
