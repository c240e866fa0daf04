#!/bin/bash
# Whole-program test of where the end-of-file mark stands, as the screen shows it: a real
# Vessa.exe on a file whose last line has no line end shows as many numbered rows as the
# file has lines, "[EOF]" after the last line's text on its row and no row below it; so
# it stays after a character typed at Ctrl+End (where an end row of its own came back as
# one more numbered line), Enter there brings the empty line below with its number and
# "[EOF]", Backspace takes it away again, and the save gives the file with the character
# and still without a last line end.
set -u
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
probe() { python3 "$root/app/tests/ScreenProbe.py" "$work/shot.png" "$@"; }
fail() {
  echo "FAILED: $*"
  # The screenshot that showed it, for a person to look at.
  local keep="${TW_KEEP_SHOT:-${TMPDIR:-/tmp}}"
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "$keep/end-of-file-failed.png" && echo "(its screenshot: $keep/end-of-file-failed.png)"
  exit 1
}
. "$root/app/tests/DriveEditor.sh"
cleanup() {
  stop_editor
  rm -rf "$work"
}
trap cleanup EXIT

printf 'one\ntwo\nthree' >"$work/open.txt"
EDITOR_CLICK="300 200" start_editor "$work/open.txt" 'open\.txt .*- Vessa'
read -r width height < <(xdotool getwindowgeometry "$frame" | awk '/Geometry/ { split($2, a, "x"); print a[1], a[2] }')
[ -n "${height:-}" ] || fail "no size of the frame"

# The text area begins below the ruler (the last band of ink right of the short rows, above
# the middle); the line-number margin's rule stands down the rows from there (a column of
# ink over the first two rows, where the digits leave gaps between the rows).
margin=-1
textTop=-1
find_margin() {
  local ruler
  ruler="$(probe rows 200 $((width * 2 / 3)) 0 $((height / 2)) | tail -1 | cut -d' ' -f2)"
  [ -n "$ruler" ] || return 1
  textTop=$((ruler + 1))
  margin="$(probe rule 2 300 $((textTop + 2)) $((textTop + 24)))"
  [ "$margin" -gt 0 ]
}
until_seen "no line-number margin on the screen" find_margin

# Rows as the screen shows them: bands of ink of the line numbers left of the rule, and of
# the text's first cells right of it (the caret line's underline reaches neither). Only the
# first rows of the text are looked at: a pane or bar an earlier test left shown below the
# text has ink of its own.
numbered=0
texts=0
count_rows() {
  local bottom=$((textTop + 160))
  [ "$bottom" -lt $((height - 40)) ] || bottom=$((height - 40))
  numbered="$(probe rows 2 $((margin - 3)) $((textTop + 2)) "$bottom" | wc -l)"
  texts="$(probe rows $((margin + 4)) $((margin + 40)) $((textTop + 2)) "$bottom" | wc -l)"
}
rows_are() {
  count_rows
  [ "$numbered" = "$1" ] && [ "$texts" = "$1" ]
}
until_seen "the file of three lines without a last line end shows \${numbered} numbered rows and \${texts} rows of text, not 3" rows_are 3

xdotool key --delay 40 ctrl+End
xdotool type --delay 40 "X"
expect_document $'one\ntwo\nthreeX' "a character typed at Ctrl+End"
until_seen "after a character typed at the end the screen shows \${numbered} numbered rows and \${texts} rows of text, not 3" rows_are 3

xdotool key --delay 40 Return
until_seen "after Enter at the end the screen shows \${numbered} numbered rows and \${texts} rows of text, not 4" rows_are 4
xdotool key --delay 40 BackSpace
until_seen "after Backspace the screen shows \${numbered} numbered rows and \${texts} rows of text, not 3" rows_are 3

xdotool key --delay 40 ctrl+s
saved=""
for i in $(seq 1 40); do
  saved="$(od -An -c "$work/open.txt" | tr -s ' \n' ' ')"
  [ "$saved" = " o n e \\n t w o \\n t h r e e X " ] && break
  sleep 0.25
done
[ "$saved" = " o n e \\n t w o \\n t h r e e X " ] || fail "the saved file holds [$saved], not the text typed without a last line end"
seen "the save"
echo "PASSED"
