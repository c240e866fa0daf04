#!/bin/bash
# Whole-program test of the file commands as a user drives them: a real Vessa.exe opens a
# file given on its command line, xdotool types into it and Ctrl+S saves it; Ctrl+O shows
# the open dialog, a name typed there and Enter opens that file; Shift+Ctrl+S shows Save
# As, a new name typed there writes the document under it. Each file on disk is compared
# byte for byte with what it must hold in its own encoding, line ends and byte-order mark.
# Runs on the display and the Wine prefix of the test run (DISPLAY, WINEPREFIX).
set -u
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
run() { "$root/scripts/wine-run" "$@"; }
work="$(mktemp -d)"
frames=()
cleanup() {
  local f pid
  # Wine runs each editor in a process of its own: its window names it.
  for f in "${frames[@]}"; do
    pid="$(xdotool getwindowpid "$f" 2>/dev/null)" && [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  # The frames are noted in the subshells that started them, so the list above can be
  # empty: the test runs alone, and every editor left (one the open dialog started too)
  # must end, or the next program finds the shared blocks still held.
  pkill -f '[Vv]essa\.exe' 2>/dev/null
  for _ in $(seq 50); do pgrep -f '[Vv]essa\.exe' >/dev/null || break; sleep 0.1; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
winepath_of() { echo "Z:$(echo "$1" | tr / '\\')"; }
key() { xdotool key --delay 40 "$@"; sleep 0.3; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.3; }

# The visible window whose title matches, waited for up to 30 s.
window_named() {
  local w="" i
  for i in $(seq 1 300); do
    w="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)"
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}

# The editor's frame comes forward and its text takes the keys, as a click gives them.
activate() {
  local try
  for try in $(seq 1 20); do
    timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null && xdotool mousemove --window "$1" 400 300 click 1 2>/dev/null &&
      break
    [ "$try" = 20 ] && fail "the window $1 could not be clicked"
    sleep 0.3
  done
  sleep 0.3
}

# Waits until the file holds exactly the bytes of the second file.
expect_bytes() {
  local i
  for i in $(seq 1 50); do
    cmp -s "$1" "$2" && return 0
    sleep 0.2
  done
  echo "--- expected"; od -c "$2" | head -20; echo "--- on disk"; od -c "$1" 2>&1 | head -20
  fail "$3"
}

start_editor() {
  run "$bin/Vessa.exe" "/;" "$(winepath_of "$1")" >>"$work/vessa.log" 2>&1 &
  local frame
  frame="$(window_named "$2 .*- Vessa")"
  [ -n "$frame" ] || fail "the editor's window for $2 did not stand"
  frames+=("$frame")
  sleep 1
  activate "$frame"
  echo "$frame"
}

close_editor() {
  local pid
  pid="$(xdotool getwindowpid "$1" 2>/dev/null)" && [ -n "$pid" ] && kill "$pid" 2>/dev/null
  sleep 0.3
}

# A visible window of the editor's process other than its frame (the dialog it shows),
# waited for up to 30 s.
dialog_of() {
  local pid w i
  pid="$(xdotool getwindowpid "$1" 2>/dev/null)"
  for i in $(seq 1 300); do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [ "$w" != "$1" ] && [ -n "$(xdotool getwindowname "$w" 2>/dev/null)" ] && { echo "$w"; return; }
    done
    sleep 0.1
  done
}

# --- typed and saved: each encoding keeps its bytes ---------------------------------------
sjis() { printf "$1" | iconv -f UTF-8 -t SHIFT_JIS; }
utf16() { printf '\xff\xfe'; printf "$1" | iconv -f UTF-8 -t UTF-16LE; }
euc() { printf "$1" | iconv -f UTF-8 -t EUC-JP; }
for kind in sjis euc utf16 cr; do
  case $kind in
    sjis) $kind 'あいう\r\nend\r\n' >"$work/$kind.txt"; $kind 'Xあいう\r\nenZd\r\n' >"$work/$kind.want" ;;
    euc) $kind '漢字\nend\n' >"$work/$kind.txt"; $kind 'X漢字\nenZd\n' >"$work/$kind.want" ;;
    utf16) $kind 'かな\r\nend\r\n' >"$work/$kind.txt"; $kind 'Xかな\r\nenZd\r\n' >"$work/$kind.want" ;;
    cr) printf 'first\rend\r' >"$work/$kind.txt"; printf 'Xfirst\renZd\r' >"$work/$kind.want" ;;
  esac
  # The save puts a new file in the old one's place; the old one's mode goes with it.
  chmod 0644 "$work/$kind.txt"
  frame="$(start_editor "$work/$kind.txt" "$kind\\.txt")"
  key ctrl+Home
  type_text "X"
  key Down End Left
  type_text "Z"
  key ctrl+s
  expect_bytes "$work/$kind.txt" "$work/$kind.want" "$kind: typed and saved with Ctrl+S"
  mode="$(stat -c %a "$work/$kind.txt")"
  [ "$mode" = 644 ] || fail "$kind: the save changed the file's mode from 644 to $mode"
  close_editor "$frame"
done

# --- Ctrl+O: a name typed into the open dialog opens that file ------------------------------
sjis 'first file\r\n' >"$work/first.txt"
sjis '二番目\r\nsecond file\r\n' >"$work/second.txt"
frame="$(start_editor "$work/first.txt" "first\\.txt")"
key ctrl+o
dialog="$(dialog_of "$frame")"
[ -n "$dialog" ] || fail "Ctrl+O showed no open dialog"
echo "open dialog: $(xdotool getwindowname "$dialog")"
sleep 0.5
type_text "$(winepath_of "$work/second.txt")"
key Return
second="$(window_named "second\\.txt .*- Vessa")"
[ -n "$second" ] || fail "the name typed into the open dialog did not open"
frames+=("$second")
activate "$second"

# --- Save As: the document written under the name typed into the dialog ----------------------
key ctrl+Home
type_text "Y"
key shift+ctrl+s
dialog="$(dialog_of "$second")"
[ -n "$dialog" ] || fail "Shift+Ctrl+S showed no save dialog"
echo "save dialog: $(xdotool getwindowname "$dialog")"
sleep 0.5
key ctrl+a
type_text "$(winepath_of "$work/saved as.txt")"
key Return
sjis 'Y二番目\r\nsecond file\r\n' >"$work/saved.want"
expect_bytes "$work/saved as.txt" "$work/saved.want" "Save As wrote the document under the typed name"
sjis '二番目\r\nsecond file\r\n' >"$work/second.want"
cmp -s "$work/second.txt" "$work/second.want" || fail "Save As changed the file it was opened from"
[ -n "$(window_named "saved as\\.txt .*- Vessa")" ] || fail "the window did not take the new name"
echo "PASSED"
