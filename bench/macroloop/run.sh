#!/bin/sh
# The macro loop benchmark: 10,000,000 iterations of an integer add and a compare with a
# string concatenation every 1000th, run by the macro engine (MacroLoopBench.exe under
# Wine) and by CPython in the same run. Prints
#   MacroLoop: ours X, peer Y, ratio Z      (iterations per second; ratio = ours / peer)
# Each side takes the best of three runs.
#
# usage: run.sh [BUILD_DIR]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-${BUILD_DIR:-${TW_BUILD:-$repo/build}}}
bench="$build/bin/MacroLoopBench.exe"
[ -x "$bench" ] || { echo "run.sh: $bench not found (build MacroLoopBench first)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "run.sh: python3 not found" >&2; exit 2; }

set -- $("$repo/scripts/wine-run" "$bench" | tr -d '\r')
ours=$1

peer=$(python3 - <<'PY'
import time
def loop():
    i = 0
    s = ""
    while i < 10000000:
        i = i + 1
        if i % 1000 == 0:
            s = s + "x"
    return s
best = None
for _ in range(3):
    t0 = time.perf_counter()
    loop()
    t = time.perf_counter() - t0
    best = t if best is None or t < best else best
print("%.0f" % (10000000 / best))
PY
)
echo "$ours $peer" | awk '{ printf "MacroLoop: ours %d it/s, peer %d it/s (CPython), ratio %.2f   (goal: at least 1)\n", $1, $2, $1 / $2 }'
