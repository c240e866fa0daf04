#!/bin/sh
# Grep benchmark over a source tree of about 100 MB: a copy of the MinGW-w64 include files
# (about 63 MB of ASCII headers in 1,600 files) and generated Japanese text files, most in
# UTF-8 and some in Shift-JIS, EUC-JP and UTF-16LE with its byte-order mark. GrepBench.exe
# greps the tree the way a grep window does (every file read in its own detected encoding,
# the result lines written into the window's text store) for
#   a literal Japanese word, and
#   a regular expression,
# next to grep -rn and rg -n over the same tree in the same run. The hit lines of the
# files both tools read (the headers and the UTF-8 texts) are compared by file and line
# number; the hits in the other encodings, which grep and rg do not decode, are compared
# with the count the generator wrote. Prints NAME: ours X, peer Y, ratio Z (seconds, best
# of three; ratio = grep's time over ours; the goal is ratio >= 0.5).
#
# usage: run.sh [BUILD_DIR]     WORK=/tmp/... (kept when given)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-${BUILD_DIR:-${TW_BUILD:-$repo/build}}}
bench="$build/bin/GrepBench.exe"
headers=/usr/share/mingw-w64/include
[ -x "$bench" ] || { echo "run.sh: $bench not found (build GrepBench first)" >&2; exit 2; }
[ -d "$headers" ] || { echo "run.sh: $headers not found" >&2; exit 2; }
if ! command -v rg >/dev/null; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get install -y -qq ripgrep >/dev/null 2>&1 ||
    { $sudo apt-get update -qq >/dev/null && $sudo apt-get install -y -qq ripgrep >/dev/null; }
fi
if [ -n "${WORK:-}" ]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/grepbench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
tree=$work/tree
if [ ! -d "$tree" ]; then
  mkdir -p "$tree"
  cp -r "$headers" "$tree/include"
  # Japanese lines of 40 to 120 characters. Line k of a file holds the word 表示 when
  # k % 23 is 5, and the expression's match (an identifier, an equals sign and a number)
  # when k % 31 is 7. The filler has neither.
  python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(11)
hira = [chr(u) for u in range(0x3041, 0x3094)]
kanji = []
for row in range(16, 48):
    for cell in range(1, 95):
        try:
            c = bytes([0xA0 + row, 0xA0 + cell]).decode('euc_jp')
            if c not in '表示': kanji.append(c)
        except UnicodeDecodeError:
            pass
words = ['Tarnwick', 'file', 'line', 'ok', 'search', '2026']
def filler(n):
    out = []
    while len(out) < n:
        r = rng.random()
        out.append(rng.choice(hira) if r < 0.5 else rng.choice(kanji) if r < 0.9 else ' ' + rng.choice(words) + ' ')
    return ''.join(out)
groups = [('utf8', 'utf-8', 60), ('sjis', 'cp932', 12), ('euc', 'euc_jp', 6), ('utf16', 'utf-16', 6)]
counts = {}
for folder, codec, files in groups:
    os.makedirs(os.path.join(root, 'text', folder), exist_ok=True)
    hits = 0
    for f in range(files):
        lines = []
        for k in range(1800):
            body = filler(rng.randint(40, 120))
            cut = len(body) // 2
            if k % 23 == 5:
                body = body[:cut] + '表示' + body[cut:]
                hits += 1
            if k % 31 == 7:
                body = body[:cut] + ' size_%d = %d ' % (k, f) + body[cut:]
            lines.append(body)
        data = '\r\n'.join(lines) + '\r\n'
        with open(os.path.join(root, 'text', folder, 'doc%03d.txt' % f), 'wb') as out:
            out.write(data.encode(codec))
    counts[folder] = hits
with open(os.path.join(root, '..', 'counts'), 'w') as out:
    for folder, hits in counts.items():
        out.write('%s %d\n' % (folder, hits))
PY
fi
echo "tree: $(du -sm "$tree" | cut -f1) MB in $(find "$tree" -type f | wc -l) files"

# The floor: the best of three bare passes that open and read every file of the tree
# under the same system, nothing searched (ms).
floor_ms() {
  best=1e9
  for pass in 1 2 3; do
    out=$("$repo/scripts/wine-run" "$build/bin/GrepReadFloor.exe" "Z:$tree" | tr -d '\r')
    best=$(echo "$best $out" | awk '{ print ($2 < $1) ? $2 : $1 }')
  done
  echo "$best"
}

now() { date +%s.%N; }
best_of_3() {   # command...
  best=
  for pass in 1 2 3; do
    t0=$(now); "$@" > /dev/null 2>&1 || true; t1=$(now)
    best=$(echo "$t0 $t1 ${best:-1e9}" | awk '{ d = $2 - $1; if (d < $3) printf "%.3f", d; else printf "%.3f", $3 }')
  done
  echo "$best"
}
# The best grep time of three runs of GrepBench (ms, its own clock over the grep alone),
# then its result-line count; the result document of the last run is in $work/ours.txt.
run_ours() {   # text literal|regex
  best=1e9 count=
  for pass in 1 2 3; do
    out=$("$repo/scripts/wine-run" "$bench" "Z:$tree" "$1" "$2" "Z:$work/ours.txt" | tr -d '\r')
    best=$(echo "$best $out" | awk '{ print ($2 < $1) ? $2 : $1 }')
    count=$(echo "$out" | awk '{ print $2 }')
  done
  echo "$best $count"
}
# Hit lines as "path<TAB>line" of the files grep reads, sorted: ours from "path(n): text",
# the peers' from "./path:n:text".
ours_keys() { grep -a '^[^ ].*([0-9]*): ' "$work/ours.txt" | sed -n 's/^\(.*\)(\([0-9]*\)): .*/\1\t\2/p' | tr '\\' '/' |
              grep -av '^text/\(sjis\|euc\|utf16\)/' | LC_ALL=C sort; }
peer_keys() { sed -n 's/^\.\/\([^:]*\):\([0-9]*\):.*/\1\t\2/p' | LC_ALL=C sort; }
encoded_hits() { grep -ac "^text\\\\$1\\\\" "$work/ours.txt" || true; }

report() {   # name text literal|regex grep-options rg-options
  name=$1 text=$2 kind=$3 opts=$4 rgopts=$5
  cd "$tree"
  set -- $(run_ours "$text" "$kind")
  ours=$(echo "$1" | awk '{ printf "%.3f", $1 / 1000 }') lines=$2
  grep_time=$(best_of_3 env LC_ALL=C.UTF-8 grep -rn $opts -e "$text" .)
  rg_time=$(best_of_3 rg -n --no-ignore --hidden -j1 $rgopts -e "$text" .)
  env LC_ALL=C.UTF-8 grep -rn $opts -e "$text" . 2>/dev/null | peer_keys > "$work/grep.keys"
  ours_keys > "$work/ours.keys"
  same=$(comm -3 "$work/grep.keys" "$work/ours.keys" | wc -l)
  peer=$(wc -l < "$work/grep.keys")
  cd - >/dev/null
  last_ours=$ours
  echo "$name: ours $ours, peer $grep_time, ratio $(echo "$grep_time $ours" | awk '{ if ($2 > 0) printf "%.2f", $1 / $2; else print "inf" }')   (goal: ratio >= 0.5; rg -n -j1 $rg_time s; result lines ours $lines, grep $peer over the files both read, differing $same)"
}

floor=$(floor_ms)
floor_s=$(echo "$floor" | awk '{ printf "%.3f", $1 / 1000 }')
echo "# grep read floor: every file opened and read, nothing searched: $floor_s s"
report "grep literal Japanese word" "表示" literal "-F" "-F"
echo "grep literal Japanese word vs the read floor: ours $last_ours, peer $floor_s, ratio $(echo "$floor_s $last_ours" | awk '{ if ($2 > 0) printf "%.2f", $1 / $2; else print "inf" }')   (peer = the read floor of the same run: every file opened and read, nothing searched; goal: at least 0.67, at most 1.5x the floor)"
echo "  hits in other encodings: Shift-JIS $(encoded_hits sjis) of $(awk '$1 == "sjis" { print $2 }' "$work/counts"), EUC-JP $(encoded_hits euc) of $(awk '$1 == "euc" { print $2 }' "$work/counts"), UTF-16 $(encoded_hits utf16) of $(awk '$1 == "utf16" { print $2 }' "$work/counts")"
report "grep regular expression" "[a-z]+_[0-9]+ = [0-9]+" regex "-E" ""
