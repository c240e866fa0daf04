#!/bin/sh
# Search benchmark on a 100 MB Shift-JIS document held in the text store:
#   find next: "Find next" pressed until nothing more is found, over the about 95,000
#     lines that hold the literal (each press a whole command), against LC_ALL=C grep -c
#     over the same file; the file also holds 5,000 lines where the literal's bytes
#     appear across a character boundary (the first byte is the second byte of a
#     double-byte character), which grep counts and the editor must not;
#   replace all: 100,000 occurrences of a literal replaced in one run (one undo group),
#     against sed 's/x/y/g' writing the whole file; the document is then saved (not timed)
#     and compared with sed's output byte for byte.
# Prints NAME: ours X, peer Y, ratio Z (seconds, best of three; ratio = peer / ours).
#
# usage: run.sh [BUILD_DIR]     SIZE_MB=100  WORK=/tmp/... (kept when given)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-${BUILD_DIR:-${TW_BUILD:-$repo/build}}}
bench="$build/bin/SearchBench.exe"
size_mb=${SIZE_MB:-100}
[ -x "$bench" ] || { echo "run.sh: $bench not found (build SearchBench first)" >&2; exit 2; }
if [ -n "${WORK:-}" ]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/searchbench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

# Japanese lines of 60 to 140 bytes. Line k holds the literal 表示 when k % 10 is 3 (and
# k % 200 is not 3), the false hit ヵ\示 (bytes 83 95 5C 8E A6, of which 95 5C 8E A6 are
# the literal's) when k % 200 is 3, and the letter x when k % 10 is 7. No filler
# character has 0x78 (x) or 0x95 as its second byte, so neither byte string occurs
# anywhere else.
python3 - "$work/sjis.txt" "$size_mb" <<'PY'
import random, sys
path, size_mb = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
def ok(ch):
    b = ch.encode('cp932')
    return len(b) == 2 and b[1] not in (0x78, 0x95, 0x5C) and ch not in '表示'
hira = [c for c in (chr(u) for u in range(0x3041, 0x3094)) if ok(c)]
kanji = []
for row in range(16, 48):
    for cell in range(1, 95):
        try:
            c = bytes([0xA0 + row, 0xA0 + cell]).decode('euc_jp')
            if ok(c): kanji.append(c)
        except UnicodeDecodeError:
            pass
words = ['Tarnwick', 'file', '2026', 'line', 'ok', 'search']
def filler(target):
    out, n = [], 0
    while n < target:
        r = rng.random()
        s = rng.choice(hira) if r < 0.45 else rng.choice(kanji) if r < 0.85 else ' ' + rng.choice(words) + ' '
        out.append(s)
        n += len(s.encode('cp932'))
    return ''.join(out)
lines = 0
total = 0
limit = size_mb << 20
with open(path, 'wb') as f:
    while total < limit:
        k = lines
        body = filler(rng.randint(60, 140))
        cut = len(body) // 2
        if k % 10 == 3:
            body = body[:cut] + ('ヵ\\示' if k % 200 == 3 else '表示') + body[cut:]
        elif k % 10 == 7:
            body = body[:cut] + 'x' + body[cut:]
        data = (body + '\r\n').encode('cp932')
        f.write(data)
        total += len(data)
        lines += 1
PY

now() { date +%s.%N; }
best_of_3() {   # command...
  best=
  for pass in 1 2 3; do
    t0=$(now); "$@" > /dev/null || true; t1=$(now)
    best=$(echo "$t0 $t1 ${best:-1e9}" | awk '{ d = $2 - $1; if (d < $3) printf "%.3f", d; else printf "%.3f", $3 }')
  done
  echo "$best"
}
winpath() { echo "Z:$1"; }
run_best() {   # args... : the best search time of three runs (ms) and the count
  best=1e9 count=
  for pass in 1 2 3; do
    out=$("$repo/scripts/wine-run" "$bench" "$@" | tr -d '\r')
    best=$(echo "$best $out" | awk '{ print ($3 < $1) ? $3 : $1 }')
    count=$(echo "$out" | awk '{ print $3 }')
  done
  echo "$best $count"
}

literal=$(printf '\350\241\250\347\244\272')   # 表示 in UTF-8
bytes=$(printf '\225\134\216\246')   # the literal's bytes in Shift-JIS, searched as bytes
grep_hits=$(env LC_ALL=C grep -F -c -e "$bytes" "$work/sjis.txt" || true)
grep_time=$(best_of_3 env LC_ALL=C grep -F -c -e "$bytes" "$work/sjis.txt")
set -- $(run_best "$(winpath "$work/sjis.txt")" find "$literal")
ours=$(echo "$1" | awk '{ printf "%.3f", $1 / 1000 }')
echo "find next over every match: ours $ours, peer $grep_time, ratio $(echo "$grep_time $ours" | awk '{ if ($2 > 0) printf "%.2f", $1 / $2; else print "inf" }')   (goal: ratio >= 1; matches: ours $2, grep -c $grep_hits of which $((grep_hits - $2)) false)"

sed_time=$(best_of_3 env LC_ALL=C sed 's/x/y/g' "$work/sjis.txt")
env LC_ALL=C sed 's/x/y/g' "$work/sjis.txt" > "$work/sed.txt"
set -- $(run_best "$(winpath "$work/sjis.txt")" replace x y "$(winpath "$work/ours.txt")")
best=$1 count=$2
cmp -s "$work/sed.txt" "$work/ours.txt" && same=yes || same=NO
ours=$(echo "$best" | awk '{ printf "%.3f", $1 / 1000 }')
echo "replace all: ours $ours, peer $sed_time, ratio $(echo "$sed_time $ours" | awk '{ if ($2 > 0) printf "%.2f", $1 / $2; else print "inf" }')   (goal: ratio >= 1; $count replaced, the saved document equals sed's output: $same; the edits go straight into the rows, without undo records: one undo group counted)"
