#!/bin/sh
# The regular-expression benchmark: a Shift-JIS text (100 MB unless MEGABYTES says),
# each case timed with our DLL under Wine, our engine built natively, Oniguruma (SJIS),
# and LC_ALL=C grep -c for the literal. Prints
#   NAME: ours X, peer Y, ratio Z          ours = TWJRE.DLL under Wine, peer = Oniguruma
#   NAME (native): ours X, peer Y, ratio Z ours = the same engine built natively
#   literal-vs-grep: ...                   peer = LC_ALL=C grep -c
# with ratio = peer time / our time (above 1: we are faster). Line counts follow, so
# the trail-byte false hits of grep show.
# Usage: run-twjre-bench.sh [BUILD_FOLDER] [MEGABYTES]
set -e
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
mb="${2:-100}"
work="$build/twjre-bench"
mkdir -p "$work"
g++ -O2 -std=c++17 -I"$root" -o "$work/twjre-bench-native" \
  "$root/bench/twjre/TwjreBenchNative.cpp" "$root/search/twjre/JreEngine.cpp" -lonig
data="$work/bench-sjis.txt"
"$work/twjre-bench-native" "$data" "$mb" > "$work/native.txt"
cp "$data" "$build/bin/twjre-bench-sjis.txt"
( cd "$build/bin" && "$root/scripts/wine-run" "$build/bin/TwjreBench.exe" twjre-bench-sjis.txt ) | tr -d '\r' > "$work/dll.txt"
rm -f "$build/bin/twjre-bench-sjis.txt"
literal="$(printf '\203\107\203\211\201\133')"
t0=$(date +%s.%N)
grep_lines=$(LC_ALL=C grep -c -F "$literal" "$data" || true)
t1=$(date +%s.%N)
grep_time=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
awk -v gt="$grep_time" -v gl="$grep_lines" '
  FNR == NR { dll[$1] = $3; dlines[$1] = $4; next }
  $2 == "onig" { onig[$1] = $3; olines[$1] = $4; order[++n] = $1 }
  $2 == "native" { nat[$1] = $3; nlines[$1] = $4 }
  END {
    for (i = 1; i <= n; i++) {
      k = order[i]; name = substr(k, 1, length(k) - 1)
      printf "%s: ours %.4f, peer %.4f, ratio %.2f   (lines: ours %d, peer %d)\n", name, dll[k], onig[k], onig[k] / dll[k], dlines[k], olines[k]
    }
    for (i = 1; i <= n; i++) {
      k = order[i]; name = substr(k, 1, length(k) - 1)
      printf "%s (native): ours %.4f, peer %.4f, ratio %.2f\n", name, nat[k], onig[k], onig[k] / nat[k]
    }
    printf "literal-vs-grep: ours %.4f, peer %.4f, ratio %.2f   (lines: ours %d, grep %d; grep counts trail-byte false hits)\n", dll["literal:"], gt, gt / dll["literal:"], dlines["literal:"], gl
    printf "literal-vs-grep (native): ours %.4f, peer %.4f, ratio %.2f\n", nat["literal:"], gt, gt / nat["literal:"]
  }' "$work/dll.txt" "$work/native.txt"
