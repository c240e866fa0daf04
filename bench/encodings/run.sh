#!/bin/sh
# Decoding benchmark: makes 100 MB files of the same generated Japanese text in
# Shift-JIS, EUC-JP, ISO-2022-JP, UTF-8 and UTF-16LE, decodes them with EncBench.exe
# under Wine and converts them with iconv in the same run, and prints
#   NAME: ours X, peer Y, ratio Z
# with the times in seconds and ratio = peer time / our time.
# Peers: the Japanese encodings to UTF-8 (CP932, EUC-JP, ISO-2022-JP -> UTF-8);
# UTF-8 and UTF-16LE (with its byte-order mark) to CP932, which is what decoding into
# internal text does.
#
# usage: run.sh [BUILD_DIR]   (default: the build folder beside this script's repo)
#   SIZE_MB=100  size of each file;  WORK=/tmp/...  where the files go (kept when given)
#   ROUNDS=3     rounds of decoding and converting; each side keeps its best time
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-${BUILD_DIR:-${TW_BUILD:-$repo/build}}}
bench="$build/bin/EncBench.exe"
size_mb=${SIZE_MB:-100}
if [ ! -x "$bench" ]; then
  echo "run.sh: $bench not found (build the EncBench target first)" >&2
  exit 2
fi
command -v iconv >/dev/null || { echo "run.sh: iconv not found" >&2; exit 2; }
command -v python3 >/dev/null || { echo "run.sh: python3 not found" >&2; exit 2; }

if [ -n "${WORK:-}" ]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/encbench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

# Japanese text: kana, kanji of JIS X 0208 level 1 and 2, half-width katakana is left
# out (ISO-2022-JP has no place for it), ASCII words and digits, CR+LF line ends.
python3 - "$work/text.txt" "$size_mb" <<'EOF'
import random, sys
path, size_mb = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
def jis_chars(rows):
    out = []
    for row in rows:
        for cell in range(1, 95):
            b = bytes([0xA0 + row, 0xA0 + cell])
            try:
                out.append(b.decode('euc_jp'))
            except UnicodeDecodeError:
                pass
    return out
hira = [chr(c) for c in range(0x3041, 0x3094)]
kata = [chr(c) for c in range(0x30A1, 0x30F7)]
kanji1 = jis_chars(range(16, 48))
kanji2 = jis_chars(range(48, 84))
punct = list('、。「」・ー（）')
words = ['Tarnwick', 'text', '2026', 'UTF-8', 'ok', 'A4', 'mm']
def line():
    parts = []
    for _ in range(rng.randint(4, 12)):
        r = rng.random()
        if r < 0.45: parts.append(''.join(rng.choice(hira) for _ in range(rng.randint(1, 6))))
        elif r < 0.75: parts.append(''.join(rng.choice(kanji1) for _ in range(rng.randint(1, 3))))
        elif r < 0.85: parts.append(''.join(rng.choice(kata) for _ in range(rng.randint(2, 6))))
        elif r < 0.90: parts.append(rng.choice(kanji2))
        elif r < 0.95: parts.append(rng.choice(punct))
        else: parts.append(' ' + rng.choice(words) + ' ')
    return ''.join(parts)
# About 1 MB of distinct lines, repeated up to the size asked for (in Shift-JIS bytes).
base = []
n = 0
while n < 1 << 20:
    s = line()
    base.append(s)
    n += len(s.encode('cp932')) + 2
chunk = '\r\n'.join(base) + '\r\n'
chunk_bytes = len(chunk.encode('cp932'))
reps = max(1, (size_mb << 20) // chunk_bytes)
with open(path, 'w', encoding='utf-8', newline='') as f:
    for _ in range(reps):
        f.write(chunk)
EOF

iconv -f UTF-8 -t CP932 "$work/text.txt" > "$work/sjis.txt"
iconv -f UTF-8 -t EUC-JP "$work/text.txt" > "$work/eucjp.txt"
iconv -f UTF-8 -t ISO-2022-JP "$work/text.txt" > "$work/iso2022jp.txt"
cp "$work/text.txt" "$work/utf8.txt"
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$work/text.txt"; } > "$work/utf16le.txt"

now() { date +%s.%N; }
# The best of three conversions, as EncBench takes the best of three decodes.
peer_time() {   # from-encoding to-encoding file
  best=
  for pass in 1 2 3; do
    t0=$(now)
    iconv -f "$1" -t "$2" "$3" > /dev/null
    t1=$(now)
    best=$(echo "$t0 $t1 ${best:-1e9}" | awk '{ d = $2 - $1; if (d < $3) printf "%.4f", d; else printf "%.4f", $3 }')
  done
  echo "$best"
}

winpath() { echo "Z:$1"; }
# NAME FILE FROM TO: the five files and the conversions iconv makes of them.
cases="Shift-JIS sjis.txt CP932 UTF-8
EUC-JP eucjp.txt EUC-JP UTF-8
ISO-2022-JP iso2022jp.txt ISO-2022-JP UTF-8
UTF-8 utf8.txt UTF-8 CP932
UTF-16LE utf16le.txt UTF-16 CP932"

# Other work on the machine comes and goes: the files are decoded and converted in
# ROUNDS rounds (3 by default), ours and the peer by turns, and each side keeps its
# best time over all rounds.
rounds=${ROUNDS:-3}
results="$work/ours.txt"
: > "$results"
echo "$cases" | while read -r name file from to; do : > "$work/peer-$file"; done
round=0
while [ "$round" -lt "$rounds" ]; do
  round=$((round + 1))
  "$repo/scripts/wine-run" "$bench" \
    "$(winpath "$work/sjis.txt")" "$(winpath "$work/eucjp.txt")" "$(winpath "$work/iso2022jp.txt")" \
    "$(winpath "$work/utf8.txt")" "$(winpath "$work/utf16le.txt")" >> "$results"
  echo "$cases" | while read -r name file from to; do
    peer_time "$from" "$to" "$work/$file" >> "$work/peer-$file"
  done
done

echo "$cases" | while read -r name file from to; do
  best=$(grep -F "$file" "$results" | awk -F '\t' '$4 > m { m = $4; line = $0 } END { print line }')
  mbps=$(echo "$best" | awk -F '\t' '{ print $4 }')
  kind=$(echo "$best" | awk -F '\t' '{ print $2 " " $3 }')
  bytes=$(wc -c < "$work/$file")
  ours=$(echo "$bytes $mbps" | awk '{ if ($2 > 0) printf "%.4f", $1 / 1048576 / $2; else print "0" }')
  peer=$(sort -g "$work/peer-$file" | head -n 1)
  ratio=$(echo "$peer $ours" | awk '{ if ($2 > 0) printf "%.2f", $1 / $2; else print "inf" }')
  echo "$name: ours $ours, peer $peer, ratio $ratio   (detected: $kind; $mbps MB/s)"
done
