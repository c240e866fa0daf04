#!/bin/bash
# Whole-program test of the key-macro recorder: a real Vessa.exe records what xdotool types
# into it (Macro > Start/Stop record), plays the recording back (Macro > Play) and the
# document is read as a user would see it: Ctrl+A Ctrl+C, then the clipboard from another
# process. Runs on the display and the Wine prefix of the test run (DISPLAY, WINEPREFIX).
set -u
bin="$1"
root="$(cd "$(dirname "$0")/../../.." && pwd)"
run() { "$root/scripts/wine-run" "$@"; }
work="$(mktemp -d)"
editor=""
cleanup() {
  [ -n "${frame:-}" ] && pid="$(xdotool getwindowpid "$frame" 2>/dev/null)" && [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$editor" ] && kill "$editor" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
winepath_of() { echo "Z:$(echo "$1" | tr / '\\')"; }

# The clipboard's text as UTF-8, line ends as LF, closed by "|".
document() {
  xdotool key --window "$frame" ctrl+a ctrl+c
  sleep 0.4
  rm -f "$work/clip.txt"
  run "$bin/ClipPeer.exe" read "$(winepath_of "$work/clip.txt")" >/dev/null 2>&1
  local hex
  hex="$(sed -n 's/^UNICODE //p' "$work/clip.txt" | sed 's/..../&\n/g' | sed '/^0000$/,$d' | tr -d '\n')"
  printf "$(echo "$hex" | sed 's/\(..\)/\\x\1/g')" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r'
  echo "|"
}
expect_document() {
  local got
  got="$(document)"
  [ "$got" = "$1|" ] || fail "$2: expected [$1], got [$got]"
}

printf 'a1\r\na2\r\na3\r\na4\r\n' >"$work/keys.txt"
run "$bin/Vessa.exe" "/;" "$(winepath_of "$work/keys.txt")" >"$work/vessa.log" 2>&1 &
editor=$!
frame=""
for i in $(seq 1 300); do
  frame="$(xdotool search --onlyvisible --name 'keys\.txt .*- Vessa' 2>/dev/null | head -1)"
  [ -n "$frame" ] && break
  sleep 0.1
done
[ -n "$frame" ] || fail "the editor's window did not stand"
sleep 1
xdotool windowfocus --sync "$frame"
xdotool mousemove --window "$frame" 400 300 click 1
sleep 0.3
key() { xdotool key --delay 40 "$@"; sleep 0.3; }
record() { key alt+m r; }
play() { key alt+m p; }

key ctrl+Home
# A command (Home), typed text and a repeated key: Down twice merges into one item.
record
key Home
xdotool type --delay 40 "X-"
sleep 0.2
key Down Down
record
expect_document $'X-a1\na2\na3\na4\n' "the recorded edit, made once"
play
expect_document $'X-a1\na2\nX-a3\na4\n' "the key macro played once"
# The played caret went down two lines again: a second play edits the line below the last.
key Up
play
expect_document $'X-a1\na2\nX-a3\nX-a4\n' "the key macro played a second time"
echo "PASSED"
