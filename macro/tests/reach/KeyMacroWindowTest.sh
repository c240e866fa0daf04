#!/bin/bash
# Whole-program test of the key-macro recorder: a real Vessa.exe records what xdotool types
# into it (Macro > Start/Stop record), plays the recording back (Macro > Play) and the
# document is read as a user would see it: Ctrl+A Ctrl+C, then the clipboard from another
# process. Runs on the display and the Wine prefix of the test run (DISPLAY, WINEPREFIX).
set -u
bin="$1"
root="$(cd "$(dirname "$0")/../../.." && pwd)"
work="$(mktemp -d)"
fail() { echo "FAILED: $*"; exit 1; }
. "$root/app/tests/DriveEditor.sh"
cleanup() {
  stop_editor
  rm -rf "$work"
}
trap cleanup EXIT

printf 'a1\r\na2\r\na3\r\na4\r\n' >"$work/keys.txt"
start_editor "$work/keys.txt" 'keys\.txt .*- Vessa'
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
# Reading the document selected all of it: the caret goes back to where the recording ended.
key ctrl+Home Down Down
play
expect_document $'X-a1\na2\nX-a3\na4\n' "the key macro played once"
key ctrl+Home Down Down Down
play
expect_document $'X-a1\na2\nX-a3\nX-a4\n' "the key macro played a second time"
echo "PASSED"
