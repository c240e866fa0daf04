#!/bin/bash
# Whole-program test of the caret line: a real Vessa.exe shows a Shift-JIS file, Down keys
# typed with xdotool move the caret, and screenshots show the caret line's colour on the
# caret's row alone. The editor recolours the rows it leaves and enters (the system's text
# output trusted), so the setting that asks for whole-row painting is switched off for the
# run and restored afterwards. Runs on the display and the Wine prefix of the test run.
set -u
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
run() { "$root/scripts/wine-run" "$@"; }
work="$(mktemp -d)"
editor=""
envKey='HKCU\Software\Orvande\Vessa\Env'
# (Wine's output goes through a file: a process Wine starts on the side would keep a pipe
# open and the command substitution waiting.)
run reg query "$envKey" /v BuggyTextOut >"$work/had.txt" 2>/dev/null </dev/null
had="$(tr -d '\r' <"$work/had.txt" | awk '/BuggyTextOut/{print $3}')"
cleanup() {
  [ -n "${frame:-}" ] && pid="$(xdotool getwindowpid "$frame" 2>/dev/null)" && [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$editor" ] && kill "$editor" 2>/dev/null
  if [ -n "$had" ]; then
    run reg add "$envKey" /v BuggyTextOut /t REG_DWORD /d "$((had))" /f >/dev/null 2>&1
  else
    run reg delete "$envKey" /v BuggyTextOut /f >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
. "$(dirname "$0")/EditorScript.sh"

run reg add "$envKey" /v BuggyTextOut /t REG_DWORD /d 0 /f >/dev/null 2>&1 || fail "the setting could not be written"

for i in $(seq 1 30); do printf 'row %02d of the caret line, \xe3\x81\x82\xe3\x81\x84\xe3\x81\x86 text\r\n' "$i"; done |
  iconv -f UTF-8 -t SHIFT_JIS >"$work/caretline.txt"
EDITOR_CLICK="300 200" start_editor "$work/caretline.txt" 'caretline\.txt .*- Vessa'
xdotool key --delay 30 ctrl+Home

# The y range (top and bottom) of the text pixels in the caret line's colour, the default
# dark red, as the screen shows the window right of the line-number margin (some numbers
# have that colour of their own).
caret_rows() {
  import -window "$frame" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" txt:- | awk -F'[,:]' '/#800000/ && $1 + 0 >= 60 {y=$2+0; if (min=="" || y<min) min=y; if (y>max) max=y; n++}
    END {if (n) print min, max, n; else print "none"}'
}

# rows_when TEST: the caret line's rows once TEST (given them as top, bottom) holds and two
# looks a quarter second apart agree (the keys sent are all taken), looked at until then
# (10 s at most; the last look's rows else).
rows_when() {
  local got last="" i
  for i in $(seq 1 40); do
    got="$(caret_rows)"
    [ "$got" != "none" ] && "$1" $got && [ "$got" = "$last" ] && break
    last="$got"
    sleep 0.25
  done
  echo "$got"
}
shown() { true; }
below_first() { [ $(($1 - top1)) -ge $((2 * pitch)) ]; }
above_second() { [ "$1" -lt "$top2" ]; }

first="$(rows_when shown)"
[ "$first" != "none" ] || fail "no caret line on the first row"
read -r top1 bottom1 count1 <<<"$first"
pitch=$((bottom1 - top1 + 1))
xdotool key --delay 60 Down Down Down
second="$(rows_when below_first)"
[ "$second" != "none" ] || fail "no caret line after three Down keys"
read -r top2 bottom2 count2 <<<"$second"
# Only the row three below carries it: every coloured pixel lies below the first row's.
[ "$top2" -gt "$bottom1" ] || fail "the first row kept the caret line colour ($first -> $second)"
[ $((bottom2 - top2 + 1)) -le $((pitch + 2)) ] || fail "more than one row is coloured ($second)"
[ $((top2 - top1)) -ge $((2 * pitch)) ] || fail "the caret line did not move three rows ($first -> $second)"
xdotool key --delay 60 Up
third="$(rows_when above_second)"
read -r top3 bottom3 count3 <<<"$third"
[ "$third" != "none" ] && [ "$top3" -lt "$top2" ] && [ "$bottom3" -lt "$top2" ] ||
  fail "one Up key did not move the caret line up one row ($second -> $third)"
echo "PASSED"
