#!/bin/sh
# The regular-expression benchmark: a Shift-JIS text (100 MB unless MEGABYTES says),
# each case timed with our DLL under Wine, our engine built natively, Oniguruma (SJIS),
# and LC_ALL=C grep -c for the literal. The native half writes the peer figures, then
# TwjreBench.exe (the DLL under Wine) prints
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
  "$root/bench/twjre/TwjreBenchNative.cpp" "$root/regex/twjre/JreEngine.cpp" -lonig
data="$work/bench-sjis.txt"
"$work/twjre-bench-native" "$data" "$mb" > "$work/native.txt"
literal="$(printf '\203\107\203\211\201\133')"
t0=$(date +%s.%N)
grep_lines=$(LC_ALL=C grep -c -F "$literal" "$data" || true)
t1=$(date +%s.%N)
awk -v a="$t0" -v b="$t1" -v l="$grep_lines" 'BEGIN { printf "literal: grep %.4f %d\n", b - a, l }' >> "$work/native.txt"
cp "$data" "$build/bin/twjre-bench-sjis.txt"
cp "$work/native.txt" "$build/bin/twjre-bench-peer.txt"
( cd "$build/bin" && "$root/scripts/wine-run" "$build/bin/TwjreBench.exe" twjre-bench-sjis.txt twjre-bench-peer.txt ) | tr -d '\r'
rm -f "$build/bin/twjre-bench-sjis.txt" "$build/bin/twjre-bench-peer.txt"
