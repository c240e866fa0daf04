#!/bin/bash
# Tag-file benchmark: a C tree of about SIZE_MB megabytes (copies of the system's include
# files, repeated as needed) is tagged by TarnTags.exe under Wine (the C scanner, sub
# folders, no dialog) and by the peer, `ctags -R`, in the same run. Prints
#   TarnTags: ours X, peer Y, ratio Z
# (times in seconds, ratio = peer time / our time) and the share of the functions the peer
# finds that TarnTags finds too, by file, line and name:
#   TarnTags functions: ours N of the peer's M (P%)
# The peer is run as a program only; when it is missing it is installed from Debian.
#
# usage: run.sh [BUILD_DIR]   (default: the build folder beside this script's repo)
#   SIZE_MB=50   size of the tree;  SOURCE=folder  where the include files come from
#   WORK=/tmp/...  where the tree goes (kept when given);  ROUNDS=3  rounds, best time kept
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-${TW_BUILD:-$repo/build}}
program="$build/bin/TarnTags.exe"
size_mb=${SIZE_MB:-50}
rounds=${ROUNDS:-3}
if [ ! -x "$program" ]; then
  echo "run.sh: $program not found (build the TarnTags target first)" >&2
  exit 2
fi
if ! command -v ctags >/dev/null; then
  apt-get install -y universal-ctags >/dev/null 2>&1 || { apt-get update >/dev/null && apt-get install -y universal-ctags >/dev/null; }
fi
command -v ctags >/dev/null || { echo "run.sh: ctags could not be installed" >&2; exit 2; }
source=${SOURCE:-}
if [ -z "$source" ]; then
  for candidate in /usr/share/mingw-w64/include /usr/include; do
    [ -d "$candidate" ] && { source=$candidate; break; }
  done
fi
[ -d "$source" ] || { echo "run.sh: no include folder to copy" >&2; exit 2; }

if [ -n "${WORK:-}" ]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/tagsbench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
tree="$work/tree"

# The .h and .c files of the source, copy after copy (copy1/, copy2/, ...), in name
# order, until the tree holds SIZE_MB megabytes.
if [ ! -d "$tree" ]; then
  mkdir -p "$tree"
  python3 - "$source" "$tree" "$size_mb" <<'EOF'
import os, shutil, sys
source, tree, size_mb = sys.argv[1], sys.argv[2], int(sys.argv[3])
files = []
for folder, dirs, names in os.walk(source):
    dirs.sort()
    for name in sorted(names):
        path = os.path.join(folder, name)
        if name.endswith(('.h', '.c')) and os.path.isfile(path) and not os.path.islink(path):
            files.append(os.path.relpath(path, source))
if not files:
    sys.exit('no .h or .c files under ' + source)
goal, total, copy = size_mb << 20, 0, 0
while total < goal:
    copy += 1
    for relative in files:
        target = os.path.join(tree, 'copy%d' % copy, relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(source, relative), target)
        total += os.path.getsize(target)
        if total >= goal:
            break
print('tree: %.1f MB in %d copies of %s' % (total / 1048576.0, copy, source))
EOF
fi

now() { date +%s.%N; }
best() { sort -g | head -n 1; }
: > "$work/ours.times"
: > "$work/peer.times"
round=0
while [ "$round" -lt "$rounds" ]; do
  round=$((round + 1))
  rm -f "$tree/tags"
  t0=$(now)
  (cd "$tree" && "$repo/scripts/wine-run" "$program" /A '/N*.c;*.h' /Rc /S1 /F0 /Otags) || true
  t1=$(now)
  echo "$t0 $t1" | awk '{ printf "%.4f\n", $2 - $1 }' >> "$work/ours.times"
  mv "$tree/tags" "$work/ours.tags"
  t0=$(now)
  (cd "$tree" && ctags -R -f "$work/peer.tags")
  t1=$(now)
  echo "$t0 $t1" | awk '{ printf "%.4f\n", $2 - $1 }' >> "$work/peer.times"
done
ours=$(best < "$work/ours.times")
peer=$(best < "$work/peer.times")
ratio=$(echo "$peer $ours" | awk '{ if ($2 > 0) printf "%.2f", $1 / $2; else print "inf" }')
echo "TarnTags: ours $ours, peer $peer, ratio $ratio"

# The functions the peer finds, with their lines, against the tag lines of ours: a function
# counts as found when our tag file has a line for its file and line whose text holds its
# name as a word.
(cd "$tree" && ctags -R -x --sort=no --kinds-C=f --kinds-C++=f --extras=-q -f - .) > "$work/peer.functions"
python3 - "$work/peer.functions" "$work/ours.tags" <<'EOF'
import re, sys
ours = {}
with open(sys.argv[2], 'rb') as f:
    for raw in f:
        line = raw.rstrip(b'\r\n').decode('latin-1')
        m = re.match(r'(.*?)\((\d+)\) : (.*)$', line)
        if m:
            name = m.group(1).replace('\\', '/')
            ours.setdefault((name, int(m.group(2))), []).append(m.group(3))
wanted = found = 0
missed = []
with open(sys.argv[1], 'rb') as f:
    for raw in f:
        fields = raw.decode('latin-1').split(None, 4)
        if len(fields) < 4 or fields[1] != 'function':
            continue
        name, number, path = fields[0], int(fields[2]), fields[3]
        if path.startswith('./'):
            path = path[2:]
        wanted += 1
        texts = ours.get((path, number), [])
        if any(re.search(r'(?<![A-Za-z0-9_])' + re.escape(name) + r'(?![A-Za-z0-9_])', t) for t in texts):
            found += 1
        else:
            missed.append('%s(%d) %s' % (path, number, name))
share = 100.0 * found / wanted if wanted else 100.0
print('TarnTags functions: ours %d of the peer\'s %d (%.1f%%)' % (found, wanted, share))
for m in missed[:int(__import__('os').environ.get('SHOW_MISSED', '0'))]:
    print('  missed: ' + m)
EOF
