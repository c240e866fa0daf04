#!/bin/bash
# Whole-program test of vertical writing as a user sees it: a real Vessa.exe under the test
# display turned to vertical writing from the View menu, and screenshots of its frame asked
# what they show (app/tests/ScreenProbe.py). The lines run down the window and follow each
# other from its right edge: the first line's column stands whole inside the text area
# (none of it past the right edge), and the caret, found as the pixels its blinking
# changes, is the vertical view's caret (a bar across the column, wider than tall) in the
# first line's column at its top, not the horizontal one at the window's top left; back
# in horizontal writing it stands upright again, and an editor started on a configuration
# that writes vertically shows the vertical caret from the start.
# The settings are put back at the end (the lane's later tests start from them).
set -u
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
probe() { python3 "$root/app/tests/ScreenProbe.py" "$work/shot.png" "$@"; }
fail() {
  echo "FAILED: $*"
  # The screenshot that showed it, for a person to look at.
  local keep="${TW_KEEP_SHOT:-${TMPDIR:-/tmp}}"
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "$keep/vertical-failed.png" && echo "(its screenshot: $keep/vertical-failed.png)"
  exit 1
}
. "$root/app/tests/DriveEditor.sh"
settings="$bin/TwRegIni.ini"
if [ -f "$settings" ]; then cp "$settings" "$work/settings.ini"; fi
cleanup() {
  stop_editor
  if [ -f "$work/settings.ini" ]; then cp "$work/settings.ini" "$settings"; else rm -f "$settings"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Lines of different lengths, so that each column's ink ends at its own place.
awk 'BEGIN { for (i = 1; i <= 40; i++) printf "line %d of the vertical check%s\r\n", i, substr("..........", 1, i % 7) }' \
  >"$work/vertical.txt"
EDITOR_CLICK="300 200" start_editor "$work/vertical.txt" 'vertical\.txt .*- Vessa'
read -r width height < <(xdotool getwindowgeometry "$frame" | awk '/Geometry/ { split($2, a, "x"); print a[1], a[2] }')
[ -n "${height:-}" ] || fail "no size of the frame"

# The caret, as the pixels its blinking changes: screenshots are taken until one differs
# from the first (the caret blinks twice a second); caret gets "left right top bottom" of
# the changed pixels.
caret=""
find_caret() {
  local i c r
  shoot && cp "$work/shot.png" "$work/first.png" || return 1
  for i in $(seq 1 12); do
    sleep 0.15
    shoot || continue
    compare -fuzz 10% -highlight-color red -lowlight-color white "$work/first.png" "$work/shot.png" "$work/blink.png" 2>/dev/null
    c="$(python3 "$root/app/tests/ScreenProbe.py" "$work/blink.png" columns 0 "$width" 0 "$height" ff0000)"
    r="$(python3 "$root/app/tests/ScreenProbe.py" "$work/blink.png" rows 0 "$width" 0 "$height" ff0000)"
    [ -n "$c" ] && [ -n "$r" ] || continue
    # One box: the first and last band of each direction.
    caret="$(echo "$c" | head -1 | cut -d' ' -f1) $(echo "$c" | tail -1 | cut -d' ' -f2) $(echo "$r" | head -1 | cut -d' ' -f1) $(echo "$r" | tail -1 | cut -d' ' -f2)"
    return 0
  done
  return 1
}

# Horizontal writing first: the caret is the upright bar at the text's start, left.
xdotool key --delay 40 ctrl+Home
caret_upright() {
  find_caret || return 1
  read -r left right top bottom <<<"$caret"
  [ $((bottom - top)) -gt $((right - left)) ] && [ "$left" -lt $((width / 2)) ]
}
until_seen "no upright caret at the left in horizontal writing (caret \${caret:-not found})" caret_upright

# Vertical writing from the View menu.
menu_item v q
# The ruler's base line runs down the right side; the text area ends left of it.
ruler=-1
turned() {
  ruler="$(probe rule $((width * 3 / 4)) $((width - 1)) $((height / 5)) $((height * 3 / 5)))"
  [ "$ruler" -gt 0 ]
}
until_seen "vertical writing shows no ruler down the right side" turned
xdotool key --delay 40 ctrl+Home

# The caret lies across the first line's column at its top: a bar wider than tall, right
# of the window's middle (the horizontal caret at the top left is the fault). The first
# line's column is the rightmost band of text ink left of the ruler, below the line
# numbers (from the caret's top down): whole (as wide as the next line's), and the caret
# spans it.
caret_across() {
  find_caret || return 1
  read -r left right top bottom <<<"$caret"
  [ $((right - left)) -gt $((bottom - top)) ] && [ $((right - left)) -ge 6 ] && [ "$left" -gt $((width / 2)) ]
}
until_seen "the caret is not the vertical view's (a bar across a column, right): caret \${caret:-not found}" caret_across
read -r left right top bottom <<<"$caret"
# The picture without the caret (it may have been shown in the last one).
cp "$work/first.png" "$work/shot.png"
probe columns 0 $((ruler - 1)) $((bottom + 2)) $((bottom + 120)) >"$work/bands.txt"
read -r firstLeft firstRight < <(tail -1 "$work/bands.txt")
read -r secondLeft secondRight < <(tail -2 "$work/bands.txt" | head -1)
[ -n "${firstRight:-}" ] && [ -n "${secondRight:-}" ] || fail "no columns of text left of the ruler (x $ruler)"
echo "ruler at x $ruler; first line's column $firstLeft..$firstRight, the second's $secondLeft..$secondRight; caret $caret"
[ "$firstRight" -lt "$ruler" ] || fail "the first line's column runs into the ruler (x $firstRight, ruler $ruler)"
[ $((firstRight - firstLeft)) -ge $((secondRight - secondLeft - 1)) ] ||
  fail "the first line's column is cut ($firstLeft..$firstRight, the second's $secondLeft..$secondRight)"
[ "$left" -le "$firstLeft" ] && [ "$right" -ge "$firstRight" ] ||
  fail "the caret ($left..$right) does not lie across the first line's column ($firstLeft..$firstRight)"
[ "$right" -lt "$ruler" ] || fail "the caret ($left..$right) runs into the ruler (x $ruler)"

# Back to horizontal writing the caret stands upright again.
menu_item v q
until_seen "horizontal writing did not come back" caret_upright

# An editor started on a document whose configuration writes vertically: its first caret
# is the vertical view's, in the first line's column.
stop_editor
set_key Default Tategaki=dword:00000001
EDITOR_CLICK="300 200" start_editor "$work/vertical.txt" 'vertical\.txt .*- Vessa'
until_seen "an editor started in vertical writing shows no ruler down the right side" turned
xdotool key --delay 40 ctrl+Home
until_seen "the first caret of vertical writing is not the vertical view's: caret \${caret:-not found}" caret_across
echo "started vertically: caret $caret"
