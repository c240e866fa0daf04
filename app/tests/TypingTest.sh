#!/bin/bash
# Whole-program test of typing and editing: a real Vessa.exe opens a small Shift-JIS file
# given on its command line, xdotool types into its window, and the document's text is
# read the way a user would see it: Ctrl+A Ctrl+C, then the clipboard from another process.
# Runs on the display and the Wine prefix of the test run (DISPLAY, WINEPREFIX).
set -u
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
fail() { echo "FAILED: $*"; exit 1; }
. "$root/app/tests/DriveEditor.sh"
cleanup() {
  stop_editor
  rm -rf "$work"
}
trap cleanup EXIT

printf 'abc\r\n\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\r\nend\r\n' | iconv -f UTF-8 -t SHIFT_JIS >"$work/small.txt"
start_editor "$work/small.txt" 'small\.txt .*- Vessa'
key() { xdotool key --delay 30 "$@"; sleep 0.2; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.2; }

expect_document $'abc\nあいう\nend\n' "the file as loaded"

# Typing, End, Enter, Backspace, Delete and the arrows.
key ctrl+Home
type_text "X"
key End
type_text "Y"
key Return
type_text "new"
key BackSpace
key Down End
type_text "z"
key Home Delete
expect_document $'XabcY\nne\nいうz\nend\n' "typed text, a line break, Backspace and Delete"

# Shift+arrows select; Cut and Paste move the selection.
key ctrl+Home shift+Right shift+Right
key ctrl+x
key ctrl+End
key ctrl+v
expect_document $'bcY\nne\nいうz\nend\nXa' "Shift+Right twice, Ctrl+X, Ctrl+End, Ctrl+V"

# Undo takes the edits back one by one to the file's own text; Redo brings the last back.
for i in $(seq 1 30); do xdotool key --delay 20 ctrl+z; done
sleep 0.3
expect_document $'abc\nあいう\nend\n' "undo of every edit"
key ctrl+y
expect_document $'Xabc\nあいう\nend\n' "redo of the first edit"
echo "PASSED"
