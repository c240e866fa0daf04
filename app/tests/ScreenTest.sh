#!/bin/bash
# Whole-program test of what a user sees: a real Vessa.exe under the test display, driven
# with keys, and screenshots of its frame asked what they show (app/tests/ScreenProbe.py).
# One editor on a long file makes Cut alive with a selection made by keys, shows a
# six-digit line number whole and the caret's place in the status bar; after the outline
# pane comes and goes it paints the blank start of each row; vertical writing turns the
# whole view; divided and typed into, both halves keep their numbers; the grep dialog
# turned into grep and replace shows its rows moved down whole. A second editor then makes
# tab mode show the front document's text; its tab dragged past the other goes behind it,
# its tab's close button (a cross) ends it and shows the other document, and the bar's
# close button closes that last document.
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
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "$keep/screen-failed.png" && echo "(its screenshot: $keep/screen-failed.png)"
  import -window root "$keep/screen-failed-display.png" 2>/dev/null && echo "(the whole display: $keep/screen-failed-display.png)"
  exit 1
}
. "$root/app/tests/DriveEditor.sh"
second=""
tabsOn=0
pids=""
# The lane's settings outlive the test (TwRegIni.dll keeps them in the INI file beside the
# program): they are put back as they were once the editors are gone.
settings="$bin/TwRegIni.ini"
if [ -f "$settings" ]; then cp "$settings" "$work/settings.ini"; fi
# Frames of the editors that stand (top-level, shown).
frames() { xdotool search --onlyvisible --name ' - Vessa' 2>/dev/null; }
cleanup() {
  if [ "$tabsOn" = 1 ] && [ -n "${frame:-}" ]; then
    # Tab mode off before the editors end, so that no tab group outlives them.
    xdotool windowfocus "$frame" 2>/dev/null && xdotool key --delay 80 alt+v b 2>/dev/null
    for i in $(seq 1 50); do [ "$(frames | wc -l)" -ge 2 ] && break; sleep 0.1; done
  fi
  # Both by the processes their windows named when they stood (a frame in tab mode may be
  # another editor's).
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  stop_editor
  for i in $(seq 1 50); do [ -z "$(frames)" ] && break; sleep 0.1; done
  if [ -f "$work/settings.ini" ]; then cp "$work/settings.ini" "$settings"; else rm -f "$settings"; fi
  rm -rf "$work"
}
trap cleanup EXIT
# until_seen_after WHAT "KEYS" COMMAND...: presses KEYS, then as until_seen; the keys are
# pressed again every two seconds while COMMAND does not hold. For keys whose second press
# changes nothing: on a loaded machine a press can come while the editor still loads the
# file and be taken before the view follows it.
until_seen_after() {
  local what="$1" keys="$2" i
  shift 2
  for i in $(seq 1 40); do
    [ $((i % 8)) = 1 ] && xdotool key --delay 40 $keys
    shoot && "$@" && seen "$1" && return 0
    sleep 0.25
  done
  fail "$(eval "echo \"$what\"")"
}

# Tab mode in its top-level form: in the common-frame form the frames become children of a
# frame of the resident process, and Wine shows no drawing of another process's child
# window (platform notes).
# Close buttons on the tabs too (shown on the tab under the cursor).
# The status bar starts off whatever an earlier test of the lane left (it is switched on
# from the View menu below).
set_env TabEditCommFrame=dword:00000001 TabEdit=dword:02000000 StatusBar=dword:00000000
# The outline pane docks at its default side, the right, whatever side or floating place an
# earlier test of the lane moved it to: the row-start check below looks at the text's rows.
set_key Outline Right=dword:00000001 Detail=dword:00000000
# The outline pane starts off (the View menu switches it on and off again below), whatever
# an earlier test of the lane stored for the configurations: a pane left shown stands
# beside the tab bar, where the bar's close button is looked for at the frame's right end.
set_key Default Outline=dword:00000000
if [ -f "$settings" ]; then
  while IFS= read -r config; do
    set_key "Config\\$config" Outline=dword:00000000
  done < <(sed -n 's/^\[HKEY_CURRENT_USER\\Software\\Orvande\\Vessa\\Config\\\([^]\\]*\)\]\r\?$/\1/p' "$settings")
fi
# Two blanks begin every row: the outline check looks at them.
awk 'BEGIN { for (i = 1; i <= 123460; i++) printf "  row %d of the screen test\r\n", i }' >"$work/long.txt"
EDITOR_CLICK="300 200" start_editor "$work/long.txt" 'long\.txt .*- Vessa'
pids="$(xdotool getwindowpid "$frame" 2>/dev/null)"
read -r width height < <(xdotool getwindowgeometry "$frame" | awk '/Geometry/ { split($2, a, "x"); print a[1], a[2] }')
[ -n "${height:-}" ] || fail "no size of the frame"

# The line-number margin's rule: a column of ink down the middle of the text.
margin=-1
find_margin() {
  margin="$(probe rule 2 300 $((height / 3)) $((height / 2)))"
  [ "$margin" -gt 0 ]
}
until_seen "no line-number margin on the screen" find_margin

# The toolbar's Cut (its dark red scissors) is grey without a selection and comes alive
# with one made by keys.
cut_red() { probe count 0 $((width / 3)) 15 45 800000; }
cut_grey() { [ "$(cut_red)" = 0 ]; }
cut_alive() { [ "$(cut_red)" -gt 10 ]; }
until_seen "the toolbar's Cut is not grey without a selection" cut_grey
until_seen_after "the toolbar's Cut stays grey while a selection made by keys is shown" "Home shift+End" cut_alive
until_seen_after "the toolbar's Cut stays alive after the selection ended" "Left" cut_grey

# Bands of number ink left of the rule and their digits (runs of ink columns).
number_bands() { probe rows 2 $((margin - 2)) $((height / 6)) $((height - 40)); }
digits_of_last_number() {
  local band top bottom
  band="$(number_bands | tail -1)"
  read -r top bottom <<<"$band"
  [ -n "${bottom:-}" ] || return 1
  lastTop=$top
  lastDigits="$(probe columns 2 $((margin - 2)) "$top" "$bottom" | wc -l)"
  firstInk="$(probe columns 2 $((margin - 2)) "$top" "$bottom" | head -1 | cut -d' ' -f1)"
}
# The margin is read off the same screenshot: the first one may come while the text still
# loads, with the margin sized for the rows read so far.
six_digits() { find_margin && digits_of_last_number && [ "$lastDigits" = 6 ] && [ "$firstInk" -ge 2 ]; }
xdotool key --delay 40 ctrl+End
until_seen "the last line's number (123461) is not drawn whole: \${lastDigits:-no} digits from x \${firstInk:-?}" six_digits
# The margin grew for the six digits: the text starts right of them.
[ "$margin" -lt 30 ] && fail "the margin did not widen (rule at x $margin)"

# The status bar (off at the first start) is switched on from the View menu, beside the
# function-key bar. Its caret field is the part that changes with the caret, and it shows
# a place of the "line : column" kind, not a black or empty strip.
statusTop=$((height - 18))
# changed_from PICTURE: the strip's columns that differ from the picture's go to changed.txt.
changed_from() {
  compare -metric AE -fuzz 10% "$1" "$work/shot.png" "$work/diff.png" 2>/dev/null
  python3 "$root/app/tests/ScreenProbe.py" "$work/diff.png" columns 0 "$width" "$statusTop" $((height - 4)) f3334b >"$work/changed.txt"
  [ -s "$work/changed.txt" ]
}
# settled: the strip is as the last look left it (the bar has drawn all it draws).
settled() {
  [ -f "$work/last.png" ] && ! changed_from "$work/last.png" && return 0
  cp "$work/shot.png" "$work/last.png"
  return 1
}
cp "$work/shot.png" "$work/before.png"
menu_item v s
until_seen "no status bar came at the frame's bottom" changed_from "$work/before.png"
# The caret position is not among the items shown at first: the bar's own menu adds it
# ("Caret position(&C)", the thirteenth item in the default order).
# (The menu is a window of its own of the editor's process; the key waits for it, or it
# would go to the text.)
caret_item() {
  local pid before i
  pid="$(xdotool getwindowpid "$frame" 2>/dev/null)"
  before="$(popups_of "$pid")"
  xdotool mousemove --window "$frame" $((width - 60)) $((height - 10)) click 3
  for i in $(seq 1 50); do [ "$(popups_of "$pid")" -gt "$before" ] && break; sleep 0.1; done
  [ "$(popups_of "$pid")" -gt "$before" ] || fail "the status bar's menu did not open"
  xdotool key --delay 80 c
}
caret_item
rm -f "$work/last.png"
until_seen "the status bar does not settle" settled
cp "$work/shot.png" "$work/end.png"
xdotool key --delay 40 ctrl+Home
rm -f "$work/last.png"
until_seen "the status bar does not settle after Ctrl+Home" settled
changed_from "$work/end.png" || fail "the status bar did not change with the caret (Ctrl+End, Ctrl+Home)"
fieldLeft="$(head -1 "$work/changed.txt" | cut -d' ' -f1)"
fieldRight="$(tail -1 "$work/changed.txt" | cut -d' ' -f2)"
# field_marks: the marks (runs of ink columns) of the word of the strip (marks less than
# 14 px apart) that holds the changed columns.
field_marks() {
  probe columns 0 "$width" "$statusTop" $((height - 4)) | awk -v l="$fieldLeft" -v r="$fieldRight" '
    { if (n && $1 - right >= 14) { if (left <= r && right >= l) { print n; found = 1; exit } n = 0 }
      if (!n) left = $1; right = $2; n++ }
    END { if (!found && n && left <= r && right >= l) print n; else if (!found) print 0 }'
}
home="$(field_marks)"
cp "$work/shot.png" "$work/home.png"
cp "$work/end.png" "$work/shot.png"
far="$(field_marks)"
cp "$work/home.png" "$work/shot.png"
# "1 : 1" is three marks; "123461 : 1" is eight.
[ "$home" = 3 ] && [ "$far" = 8 ] ||
  fail "the caret field does not show the place (marks at the start $home, at the end $far, x $fieldLeft..$fieldRight)"
statusInk="$(probe count 0 "$width" "$statusTop" $((height - 4)))"
[ "$statusInk" -lt $((width * 14 / 4)) ] || fail "the status bar is mostly dark ($statusInk ink pixels)"

# Every row begins with two blanks: the first text cell is background on every row (the
# caret stands at the first row's end), also after the outline pane opened and closed
# (above the text or beside it, as the layout places it).
xdotool key --delay 40 End
blank_starts() {
  local bands
  bands="$(number_bands)"
  [ -n "$bands" ] || return 1
  while read -r top bottom; do
    [ "$(probe count $((margin + 2)) $((margin + 9)) "$top" "$bottom")" = 0 ] || { dirtyRow=$top; return 1; }
  done <<<"$bands"
}
until_seen "a row begins with ink before the outline pane moved" blank_starts
for step in first second; do
  menu_item v o
  until_seen "a row begins with ink (debris) after the outline pane's $step switch, at y \${dirtyRow:-?}" blank_starts
done

# Vertical writing turns the whole view: the ruler's line runs down the right side and
# the line-number margin's rule no longer stands down the left (the horizontal picture
# is gone); back to horizontal writing, the margin's rule stands again.
menu_item v q
turned() {
  [ "$(probe rule $((width * 3 / 4)) $((width - 1)) $((height / 5)) $((height * 3 / 5)))" -gt 0 ] &&
    [ "$(probe rule 2 300 $((height / 3)) $((height / 2)))" = -1 ]
}
until_seen "vertical writing left the horizontal picture (ruler line or rows) on the screen" turned
menu_item v q
until_seen "horizontal writing did not come back" find_margin

# Divided, the caret clicked into the lower half and a key typed there: every text row
# of both halves keeps its number.
menu_item w d
xdotool mousemove --window "$frame" 300 $((height * 3 / 4)) click 1
xdotool type --delay 40 "x"
numbered_rows() {
  local text numbers top bottom
  text="$(probe rows $((margin + 2)) $((margin + 80)) $((height / 6)) $((height - 40)))"
  numbers="$(number_bands)"
  [ -n "$text" ] || return 1
  while read -r top bottom; do
    [ $((bottom - top)) -ge 7 ] || continue   # a ruler's figures are lower than text
    echo "$numbers" | awk -v t="$top" -v b="$bottom" '$1 <= b && $2 >= t { found = 1 } END { exit !found }' ||
      { bareRow=$top; return 1; }
  done <<<"$text"
}
until_seen 'a text row of the divided window has no number (y ${bareRow:-?})' numbered_rows
menu_item w d
# Saved, the document closes later without a question.
xdotool key --delay 40 ctrl+s
for i in $(seq 1 100); do xdotool getwindowname "$frame" 2>/dev/null | grep -q updated || break; sleep 0.1; done
xdotool getwindowname "$frame" 2>/dev/null | grep -q updated && fail "Ctrl+S did not save the document"

# The grep dialog turned into "grep and replace" moves its rows below the replace row down:
# the check boxes and the rows above them stand there as they stood, only lower, with no
# fragments of their old place among them.
pid="$(xdotool getwindowpid "$frame" 2>/dev/null)"
grep_dialog() { xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -1; }
menu_item s g
for i in $(seq 1 100); do dialog="$(grep_dialog grep)"; [ -n "$dialog" ] && break; sleep 0.1; done
[ -n "$dialog" ] || fail "Search > grep... opened no grep dialog"
read -r dialogWidth dialogHeight < <(xdotool getwindowgeometry "$dialog" | awk '/Geometry/ { split($2, a, "x"); print a[1], a[2] }')
# The rows compared: from the Files row down to the fuzzy-search row, left of the buttons.
boxLeft=0 boxRight=$((dialogWidth * 4 / 5)) boxTop=$((dialogHeight * 16 / 100)) boxBottom=$((dialogHeight * 57 / 100))
# until_dialog WHAT COMMAND...: as until_seen, with screenshots of the dialog.
until_dialog() {
  local what="$1" i
  shift
  for i in $(seq 1 40); do
    import -window "$dialog" "$work/shot.png" 2>/dev/null && "$@" && seen "$1" && return 0
    sleep 0.25
  done
  fail "$(eval "echo \"$what\"")"
}
# painted: the rows hold their labels (some ink, far from a black box) and look as the last
# look left them (the rows alone: the search box's caret above them blinks).
painted() {
  local ink
  ink="$(probe count "$boxLeft" "$boxRight" "$boxTop" "$boxBottom")"
  [ "$ink" -gt 200 ] && [ "$ink" -lt $(((boxRight - boxLeft) * (boxBottom - boxTop) / 3)) ] || return 1
  convert "$work/shot.png" -crop "$((boxRight - boxLeft))x$((boxBottom - boxTop))+$boxLeft+$boxTop" +repage \
    "$work/rows.png" 2>/dev/null || return 1
  [ -f "$work/last.png" ] && compare -metric AE "$work/last.png" "$work/rows.png" null: 2>/dev/null && return 0
  cp "$work/rows.png" "$work/last.png"
  return 1
}
rm -f "$work/last.png"
until_dialog "the grep dialog did not paint its rows" painted
cp "$work/shot.png" "$work/grep.png"
xdotool windowfocus "$dialog" 2>/dev/null
xdotool key --delay 80 alt+l
for i in $(seq 1 100); do [ -n "$(grep_dialog 'grep and replace')" ] && break; sleep 0.1; done
[ -n "$(grep_dialog 'grep and replace')" ] || fail "Rep&lace >> did not turn the grep dialog into grep and replace"
moved_down() {
  read -r shift differing < <(python3 "$root/app/tests/ScreenProbe.py" "$work/grep.png" moved "$boxLeft" "$boxRight" \
    "$boxTop" "$boxBottom" "$work/shot.png" 1 80)
  [ "${shift:-0}" -gt 0 ] && [ "${differing:-9999}" -le 20 ]
}
until_dialog 'the rows of grep and replace are not the grep dialog'"'"'s rows moved down (best move ${shift:-?} px, ${differing:-?} pixels differ)' moved_down
xdotool key --delay 80 Escape
for i in $(seq 1 100); do [ -z "$(grep_dialog 'grep and replace')" ] && break; sleep 0.1; done
[ -z "$(grep_dialog 'grep and replace')" ] || fail "Escape did not close the grep dialog"
xdotool windowfocus "$frame" 2>/dev/null

# Tab mode: a second editor, both in one frame, which shows the front document's text.
printf 'second document shown in its tab\r\n' >"$work/other.txt"
run "$bin/Vessa.exe" "/;" "$(winepath_of "$work/other.txt")" >"$work/other.log" 2>&1 &
for i in $(seq 1 300); do
  second="$(xdotool search --onlyvisible --name 'other\.txt .*- Vessa' 2>/dev/null | head -1)"
  [ -n "$second" ] && break
  sleep 0.1
done
[ -n "$second" ] || fail "the second editor's window did not stand"
pids="$pids $(xdotool getwindowpid "$second" 2>/dev/null)"
xdotool windowfocus --sync "$second" 2>/dev/null
xdotool mousemove --window "$second" 300 200 click 1
tabsOn=1
menu_item v b "$second"
# One frame stands for both editors: the front one's (the second editor's).
for i in $(seq 1 100); do [ "$(frames | wc -l)" = 1 ] && break; sleep 0.1; done
[ "$(frames | wc -l)" = 1 ] || fail "tab mode did not put the two editors into one frame ($(frames | wc -l) frames)"
frame="$(frames)"
read -r width height < <(xdotool getwindowgeometry "$frame" | awk '/Geometry/ { split($2, a, "x"); print a[1], a[2] }')
# The text area below the tab bar and the ruler: some ink of text (one short line and the
# end mark), far from a black area.
shows_text() {
  local ink area
  ink="$(probe count 40 $((width / 2)) $((height / 8)) $((height - 40)))"
  area=$(((width / 2 - 40) * (height * 7 / 8 - 40)))
  [ "$ink" -gt 50 ] && [ "$ink" -lt $((area / 3)) ]
}
until_seen "the tab frame does not show the front document's text" shows_text

# The front tab (the one with the document icon) dragged right past the other tab goes
# behind it: its icon then stands right of where the other tab began.
icon_left() { probe columns 0 $((width / 2)) 45 80 1f6f8b | head -1 | cut -d' ' -f1; }
icon_row() { probe rows 0 $((width / 2)) 45 80 1f6f8b | head -1; }
shoot
before="$(icon_left)"
read -r iconTop iconBottom <<<"$(icon_row)"
[ -n "$before" ] && [ -n "${iconBottom:-}" ] || fail "no tab with the document icon in the tab bar"
tabY=$(((iconTop + iconBottom) / 2))
xdotool mousemove --window "$frame" $((before + 20)) "$tabY" mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --window "$frame" $((before + 20 + step * 18)) "$tabY"
  sleep 0.05
done
xdotool mouseup 1
moved() { local x; x="$(icon_left)"; [ -n "$x" ] && [ "$x" -gt $((before + 30)) ]; }
until_seen "the dragged tab did not move behind the other one (its icon stays at x $before)" moved

# The front tab's own close button, shown while the cursor is over the tab, ends its
# window: the other editor's document is shown in the frame then.
front="$(xdotool getwindowpid "$frame" 2>/dev/null)"
left="$(icon_left)"
cp "$work/shot.png" "$work/plain.png"
xdotool mousemove --window "$frame" $((left + 24)) "$tabY"
sleep 0.1
xdotool mousemove --window "$frame" $((left + 26)) "$tabY"
button_shown() {
  compare -metric AE -fuzz 10% "$work/plain.png" "$work/shot.png" "$work/diff.png" 2>/dev/null
  python3 "$root/app/tests/ScreenProbe.py" "$work/diff.png" columns $((left + 16)) "$width" "$iconTop" "$iconBottom" f3334b |
    tail -1 >"$work/button.txt"
  [ -s "$work/button.txt" ]
}
until_seen "no close button came on the tab under the cursor" button_shown
read -r buttonLeft buttonRight <"$work/button.txt"
# The button shows a cross, drawn as lines: a glyph taken from a symbol font the system
# lacks came out as a letter "r". Its face is the changed box; the cross lies inside its edge.
python3 "$root/app/tests/ScreenProbe.py" "$work/diff.png" rows "$buttonLeft" "$buttonRight" $((iconTop - 8)) $((iconBottom + 8)) f3334b |
  head -1 >"$work/buttonRows.txt"
read -r buttonTop buttonBottom <"$work/buttonRows.txt"
[ -n "${buttonBottom:-}" ] || fail "no rows of the tab's close button"
glyph="$(probe cross $((buttonLeft + 2)) $((buttonRight - 2)) $((buttonTop + 2)) $((buttonBottom - 2)))"
[ "$glyph" = cross ] ||
  fail "the tab's close button shows no cross ($glyph; button at x $buttonLeft..$buttonRight, y $buttonTop..$buttonBottom)"
xdotool mousemove --window "$frame" $(((buttonLeft + buttonRight) / 2)) "$tabY" click 1
for i in $(seq 1 100); do kill -0 "$front" 2>/dev/null || break; sleep 0.1; done
kill -0 "$front" 2>/dev/null && fail "the tab's close button did not end its window"
for i in $(seq 1 100); do frame="$(xdotool search --onlyvisible --name 'long\.txt .*- Vessa' 2>/dev/null | head -1)"; [ -n "$frame" ] && break; sleep 0.1; done
[ -n "$frame" ] || fail "the other tab's frame did not come to the front"
until_seen "the remaining tab's frame does not show its document" shows_text

# The bar's close button at its right end, with the window alone in its group, closes
# the document (the window stays, without it). The frame is another window than the one
# that stood in front: its own size places the bar, and the button (a black cross) is
# shown once the bar is laid out for the one tab left; it is clicked where it stands. On
# a loaded machine a click can come before the frame takes it; while the document stays,
# it is given once more.
read -r width height < <(xdotool getwindowgeometry "$frame" | awk '/Geometry/ { split($2, a, "x"); print a[1], a[2] }')
bar_button() {
  probe columns $((width - 24)) $((width - 2)) $((tabY - 9)) $((tabY + 7)) 000000 | tail -1 >"$work/barButton.txt"
  [ -s "$work/barButton.txt" ]
}
until_seen "the remaining frame's tab bar shows no close button at its right end" bar_button
read -r barLeft barRight <"$work/barButton.txt"
closed_document() {
  for i in $(seq 1 "$1"); do xdotool getwindowname "$frame" 2>/dev/null | grep -q 'long\.txt' || return 0; sleep 0.1; done
  return 1
}
xdotool mousemove --window "$frame" $(((barLeft + barRight) / 2)) $((tabY - 1)) click 1
closed_document 50 || { xdotool mousemove --window "$frame" $(((barLeft + barRight) / 2)) $((tabY - 1)) click 1; closed_document 100; }
shoot
xdotool getwindowname "$frame" 2>/dev/null | grep -q 'long\.txt' && fail "the tab bar's close button did not close the document"
xdotool getwindowname "$frame" >/dev/null 2>&1 || fail "the tab bar's close button ended the window instead of closing its document"
echo "PASSED"
