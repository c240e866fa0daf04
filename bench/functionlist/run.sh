#!/bin/sh
# Function-list benchmark: a 100,000-line C file made of the C sources at hand and the
# headers of the system's include folders (real code, concatenated in a fixed order),
# its function list built by FunctionListBench.exe under Wine into a real list view, next
# to `ctags -x --c-kinds=f` over the same file in the same run. Prints
#   functionlist: ours X, peer Y, ratio Z      (seconds, best of 5; ratio = peer / ours)
#   functionlist recall: ...                   (the peer's functions we list by name and line)
# Our time is the build inside the program; the peer's is its whole run.
#
# usage: run.sh [BUILD_DIR]     LINES=100000  WORK=/tmp/... (kept when given)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-${BUILD_DIR:-${TW_BUILD:-$repo/build}}}
bench="$build/bin/FunctionListBench.exe"
lines=${LINES:-100000}
[ -x "$bench" ] || { echo "run.sh: $bench not found (build FunctionListBench first)" >&2; exit 2; }
if ! command -v ctags >/dev/null; then
  if [ "$(id -u)" = 0 ]; then apt-get install -y -qq universal-ctags >/dev/null; else sudo apt-get install -y -qq universal-ctags >/dev/null; fi
fi
command -v python3 >/dev/null || { echo "run.sh: python3 not found" >&2; exit 2; }
if [ -n "${WORK:-}" ]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/functionlistbench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

# C sources first (they hold most of the definitions), then headers; the first LINES lines.
{
  find /usr/share /usr/src /usr/lib -name '*.c' -type f -size -1000k 2>/dev/null | LC_ALL=C sort
  for folder in /usr/share/mingw-w64/include /usr/include; do
    [ -d "$folder" ] && find "$folder" -name '*.h' -type f -size -1000k 2>/dev/null | LC_ALL=C sort
  done
} > "$work/files.txt"
python3 - "$work/files.txt" "$work/input.c" "$lines" "$work" <<'PY'
import os, re, subprocess, sys
names, out, want, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
# A file whose braces do not balance outside comments, literals and preprocessor lines
# (as where #if parts open a block twice), or after which the tag program no longer finds
# a plain function, would leave the peer's parser lost for all the files after it: such
# files are left out, so that the peer reads the whole input.
code = re.compile(rb'/\*.*?\*/|//[^\n]*|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*', re.S | re.M)
def balanced(data):
    depth = 0
    for c in code.sub(b' ', data):
        if c == 0x7B:
            depth += 1
        elif c == 0x7D:
            depth -= 1
            if depth < 0:
                return False
    return depth == 0
check = os.path.join(work, 'check')
os.makedirs(check, exist_ok=True)
def peer_reads_through(batch):
    paths = []
    for k, lines in enumerate(batch):
        path = os.path.join(check, '%d.c' % k)
        with open(path, 'wb') as f:
            f.write(b'\n'.join(lines) + b'\nint tw_sentinel_%d(void) { return 0; }\n' % k)
        paths.append(path)
    listed = subprocess.run(['ctags', '-x', '--c-kinds=f', '--language-force=C'] + paths,
                            capture_output=True).stdout
    return [b'tw_sentinel_%d ' % k in listed for k in range(len(batch))]
kept, total, pending = [], 0, []
def settle():
    global total
    for lines, ok in zip(pending, peer_reads_through(pending)):
        if ok and total < want:
            kept.append(lines)
            total += len(lines)
    pending.clear()
for name in open(names, encoding='utf-8', errors='replace'):
    name = name.rstrip('\n')
    try:
        data = open(name, 'rb').read()
    except OSError:
        continue
    if b'\0' in data or not balanced(data):
        continue
    lines = data.replace(b'\r\n', b'\n').split(b'\n')
    if lines and lines[-1] == b'':
        lines.pop()
    pending.append(lines)
    if len(pending) == 200:
        settle()
        if total >= want:
            break
if total < want:
    settle()
with open(out, 'wb') as f:
    n = 0
    for lines in kept:
        for line in lines[:want - n]:
            f.write(line + b'\n')
        n += min(len(lines), want - n)
PY

now() { date +%s.%N; }
peer=1e9
for pass in 1 2 3 4 5; do
  t0=$(now); ctags -x --c-kinds=f --language-force=C "$work/input.c" > "$work/peer.txt"; t1=$(now)
  peer=$(echo "$t0 $t1 $peer" | awk '{ d = $2 - $1; printf "%.4f", (d < $3) ? d : $3 }')
done
set -- $("$repo/scripts/wine-run" "$bench" "Z:$work/input.c" "Z:$work/ours.txt" 5 | tr -d '\r')
ours=$1 items=$2
ratio=$(echo "$peer $ours" | awk '{ if ($2 > 0) printf "%.2f", $1 / $2; else print "inf" }')
echo "functionlist: ours $ours, peer $peer, ratio $ratio   ($lines lines; $items functions listed; goal: ratio >= 1)"
python3 - "$work/peer.txt" "$work/ours.txt" <<'PY'
import sys
peer = set()
for line in open(sys.argv[1], encoding='utf-8', errors='replace'):
    parts = line.split()
    if len(parts) >= 3 and parts[1] == 'function':
        peer.add((parts[0], int(parts[2])))
ours = set()
for line in open(sys.argv[2], encoding='utf-8', errors='replace'):
    number, _, name = line.rstrip('\n').partition('\t')
    if number.isdigit():
        ours.add((name, int(number)))
found = len(peer & ours)
share = 100.0 * found / len(peer) if peer else 100.0
print("functionlist recall: ours %d of the peer's %d functions by name and line (%.1f%%; goal: 95%%), %d more of our own"
      % (found, len(peer), share, len(ours - peer)))
PY
