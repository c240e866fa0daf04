#!/bin/sh
# Opening and saving benchmark: a 100 MB Shift-JIS file of mixed line lengths, and the same
# text as UTF-8 and UTF-16LE (with its byte-order mark), opened to the complete row table by
# FileIoBench.exe under Wine the way the editor opens a file, next to iconv converting the
# same files in the same run (CP932 -> UTF-8; UTF-8 and UTF-16 -> CP932, which is what
# decoding into internal text does). Prints
#   NAME: ours X, peer Y, ratio Z      (seconds; ratio = peer time / our time)
# for the complete load, then the first screenful (100 rows), the peak memory against
# 1.2 x the file plus 16 bytes a row, and the save of the loaded document (with the time dd
# takes to write and flush the same bytes, which bounds a save from below, and the same save
# to a memory file system, where the flush before the rename costs nothing); and where the
# load's processor time went (of its fastest run): the window's thread filing the rows
# (and laying out the lines between pieces), the other threads reading, decoding, laying
# out rows and committing pages.
# Then a file of nothing but empty lines against one of as many one-letter lines, each
# line end as CR LF, LF and a lone CR: the rows of empty lines take no bytes, so a step
# that walks back over a page's rows would show here as a ratio far below 1.
# The best of three runs is taken for every time (other builds may share the machine).
#
# usage: run.sh [BUILD_DIR]     SIZE_MB=100  WORK=/tmp/... (kept when given)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-${BUILD_DIR:-${TW_BUILD:-$repo/build}}}
bench="$build/bin/FileIoBench.exe"
size_mb=${SIZE_MB:-100}
[ -x "$bench" ] || { echo "run.sh: $bench not found (build FileIoBench first)" >&2; exit 2; }
command -v iconv >/dev/null || { echo "run.sh: iconv not found" >&2; exit 2; }
if [ -n "${WORK:-}" ]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/fileiobench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

# Japanese text with lines of every length: mostly short and medium, some of several
# hundred characters, a few over 4000 bytes (rows are at most 4007 bytes).
python3 - "$work/text.txt" "$size_mb" <<'PY'
import random, sys
path, size_mb = sys.argv[1], int(sys.argv[2])
rng = random.Random(11)
def jis(rows):
    out = []
    for row in rows:
        for cell in range(1, 95):
            try: out.append(bytes([0xA0 + row, 0xA0 + cell]).decode('euc_jp'))
            except UnicodeDecodeError: pass
    return out
hira = [chr(c) for c in range(0x3041, 0x3094)]
kanji = jis(range(16, 48))
words = ['Tarnwick', 'file', '2026', 'line', 'text', 'ok']
def piece():
    r = rng.random()
    if r < 0.4: return ''.join(rng.choice(hira) for _ in range(rng.randint(1, 6)))
    if r < 0.7: return ''.join(rng.choice(kanji) for _ in range(rng.randint(1, 3)))
    if r < 0.8: return '\t'
    return ' ' + rng.choice(words) + ' '
def line():
    r = rng.random()
    n = rng.randint(0, 6) if r < 0.3 else rng.randint(6, 40) if r < 0.9 else rng.randint(40, 200) if r < 0.995 else rng.randint(1500, 3000)
    return ''.join(piece() for _ in range(n))
base, n = [], 0
while n < 2 << 20:
    s = line()
    base.append(s)
    n += len(s.encode('cp932')) + 2
chunk = '\r\n'.join(base) + '\r\n'
reps = max(1, (size_mb << 20) // len(chunk.encode('cp932')))
with open(path, 'w', encoding='utf-8', newline='') as f:
    for _ in range(reps): f.write(chunk)
PY
iconv -f UTF-8 -t CP932 "$work/text.txt" > "$work/sjis.txt"
cp "$work/text.txt" "$work/utf8.txt"
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$work/text.txt"; } > "$work/utf16le.txt"

now() { date +%s.%N; }
best_of_3() {   # command...
  best=
  for pass in 1 2 3; do
    t0=$(now); "$@" > /dev/null; t1=$(now)
    best=$(echo "$t0 $t1 ${best:-1e9}" | awk '{ d = $2 - $1; if (d < $3) printf "%.3f", d; else printf "%.3f", $3 }')
  done
  echo "$best"
}
winpath() { echo "Z:$1"; }
# A memory file system for the second save, when there is one.
memory=
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  memory=$(mktemp -d /dev/shm/fileiobench.XXXXXX)
  trap 'rm -rf "$memory"; [ -n "${WORK:-}" ] || rm -rf "$work"' EXIT
fi

report() {   # name file kind from to loadgoal
  name=$1 file=$2 kind=$3 loadgoal=$6
  bytes=$(wc -c < "$file")
  peer=$(best_of_3 iconv -f "$4" -t "$5" "$file")
  first=1e9 complete=1e9 save=1e9 again=1e9 peak=0 rows=0 base=0 window=0 others=0
  for pass in 1 2 3; do
    line=$("$repo/scripts/wine-run" "$bench" "$(winpath "$file")" --kind "$kind" --save "$(winpath "$work/saved.txt")" \
             ${memory:+--save-again "$(winpath "$memory/saved.txt")"} | tr -d '\r')
    set -- $line
    first=$(echo "$first $1" | awk '{ print ($2 < $1) ? $2 : $1 }')
    if [ "$(echo "$complete $2" | awk '{ print ($2 < $1) }')" = 1 ]; then window=$8 others=$9; fi
    complete=$(echo "$complete $2" | awk '{ print ($2 < $1) ? $2 : $1 }')
    save=$(echo "$save $6" | awk '{ print ($2 < $1) ? $2 : $1 }')
    again=$(echo "$again ${10}" | awk '{ print ($2 < $1) ? $2 : $1 }')
    rows=$3 peak=$4 base=$5
  done
  cmp -s "$file" "$work/saved.txt" && same=yes || same=NO
  rm -f "$work/saved.txt"
  [ -z "$memory" ] || rm -f "$memory/saved.txt"
  # What the disk allows a save: the same bytes written and flushed by dd.
  disk=$(best_of_3 dd if="$file" of="$work/disk.txt" bs=4M conv=fsync status=none)
  rm -f "$work/disk.txt"
  ours=$(echo "$complete" | awk '{ printf "%.3f", $1 / 1000 }')
  ratio=$(echo "$peer $ours" | awk '{ if ($2 > 0) printf "%.2f", $1 / $2; else print "inf" }')
  echo "$name load: ours $ours, peer $peer, ratio $ratio   (goal: ratio >= $loadgoal)"
  echo "$name first screenful: ours $(echo "$first" | awk '{ printf "%.3f", $1 / 1000 }'), peer 0.050 (the goal), ratio $(echo "$first" | awk '{ printf "%.2f", 50 / ($1 > 0 ? $1 : 0.001) }')"
  used=$(echo "$peak $base" | awk '{ printf "%.1f", ($1 - $2) / 1048576 }')
  goal=$(echo "$bytes $rows" | awk '{ printf "%.1f", (1.2 * $1 + 16 * $2) / 1048576 }')
  echo "$name peak memory: ours $used MB, peer $goal MB (the goal: 1.2 x $(echo "$bytes" | awk '{ printf "%.1f", $1 / 1048576 }') MB + 16 x $rows rows), ratio $(echo "$goal $used" | awk '{ printf "%.2f", $1 / $2 }')"
  # What the machine allows a load at all: making every page of as much fresh memory as
  # the load took present and written, with a thread on every processor (on some virtual
  # machines a page's first write costs several microseconds, and pages do not fault in
  # parallel).
  floor=1e9 threads=0
  for pass in 1 2 3; do
    set -- $("$repo/scripts/wine-run" "$bench" --touch "$(echo "$peak $base" | awk '{ printf "%.0f", $1 - $2 }')" | tr -d '\r')
    floor=$(echo "$floor $1" | awk '{ print ($2 < $1) ? $2 : $1 }')
    threads=$2
  done
  budget=$(echo "$peer $loadgoal" | awk '{ printf "%.3f", $1 / $2 }')
  echo "$name memory floor: ours $(echo "$floor" | awk '{ printf "%.3f", $1 / 1000 }') (every page of the $used MB the load took made present and written, on $threads threads), peer $budget (the load time the goal allows), ratio $(echo "$budget $floor" | awk '{ printf "%.2f", $1 * 1000 / ($2 > 0 ? $2 : 0.001) }')   (below 1: no load that fills this memory meets the goal on this machine)"
  echo "$name load stages: window's thread ${window} ms of processor time (filing rows), other threads ${others} ms (reading, decoding, laying out rows, committing pages)"
  echo "$name save: ours $(echo "$save" | awk '{ printf "%.3f", $1 / 1000 }'), peer $ours (the load), ratio $(echo "$ours $save" | awk '{ printf "%.2f", $1 * 1000 / $2 }')   (byte for byte: $same; the same bytes written and flushed by dd: $disk)"
  [ -z "$memory" ] || echo "$name save to a memory file system: ours $(echo "$again" | awk '{ printf "%.3f", $1 / 1000 }'), peer $ours (the load), ratio $(echo "$ours $again" | awk '{ printf "%.2f", $1 * 1000 / $2 }')"
}

report Shift-JIS "$work/sjis.txt" 0 CP932 UTF-8 10
report UTF-8 "$work/utf8.txt" 0 UTF-8 CP932 2
report UTF-16LE "$work/utf16le.txt" 0 UTF-16 CP932 2

# Empty lines: every row of the run lies in one page, which holds rows of no bytes.
load_ms() {   # file: the best complete load of three, in ms
  best=1e9 file=$1
  for pass in 1 2 3; do
    set -- $("$repo/scripts/wine-run" "$bench" "$(winpath "$file")" --kind 1 | tr -d '\r')
    best=$(echo "$best $2" | awk '{ print ($2 < $1) ? $2 : $1 }')
  done
  echo "$best"
}
lines=${EMPTY_LINES:-2000000}
for ending in crlf lf cr; do
  case $ending in crlf) end='\r\n' ;; lf) end='\n' ;; cr) end='\r' ;; esac
  python3 - "$work/empty.txt" "$work/letters.txt" "$lines" "$end" <<'PY'
import sys
empty, letters, n, end = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].encode().decode('unicode_escape').encode()
open(empty, 'wb').write(end * n)
open(letters, 'wb').write((b'a' + end) * n)
PY
  ours=$(load_ms "$work/empty.txt")
  peer=$(load_ms "$work/letters.txt")
  echo "Empty lines ($ending) load: ours $(echo "$ours" | awk '{ printf "%.3f", $1 / 1000 }') ($lines empty lines), peer $(echo "$peer" | awk '{ printf "%.3f", $1 / 1000 }') (as many lines of one letter), ratio $(echo "$peer $ours" | awk '{ printf "%.2f", $1 / ($2 > 0 ? $2 : 0.001) }')"
done
rm -f "$work/empty.txt" "$work/letters.txt"
