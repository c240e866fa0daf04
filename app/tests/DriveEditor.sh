# Shared by the whole-program tests that drive a real Vessa.exe with xdotool (sourced, not
# run). The caller sets bin, root and work, and defines fail. start_editor (app/tests/EditorScript.sh)
# starts the editor on a file and clicks into its text; document reads the whole document as Copy gives it.
run() { "$root/scripts/wine-run" "$@"; }
editor=""
frame=""

# Ends the editor start_editor started, by its pid, and waits until it is gone (10 s at
# most): an editor still ending when the next one starts is one more editor of the
# lane, whose windows, start signal and settings writes the next start meets.
stop_editor() {
  [ -n "$editor" ] || return 0
  kill "$editor" 2>/dev/null
  wait_ended "$editor" 100 || echo "stop_editor: the editor (pid $editor) did not end" >&2
  editor=""
  frame=""
}

# shoot: the frame's screenshot into $work/shot.png. seen CHECK: a line for each check that
# held, with the seconds since the start, so that a run that meets its time limit shows how
# far it came and how long each step took. until_seen WHAT COMMAND...: takes screenshots
# until COMMAND holds (10 s at most); WHAT may name what the check found, as ${name},
# expanded when it fails.
shoot() { import -window "$frame" "$work/shot.png" 2>/dev/null; }
seen() { echo "[${SECONDS}s] $1 held"; }
until_seen() {
  local what="$1" i
  shift
  for i in $(seq 1 40); do
    shoot && "$@" && seen "$1" && return 0
    sleep 0.25
  done
  fail "$(eval "echo \"$what\"")"
}

# menu_item MENU ITEM [WINDOW]: Alt+MENU opens a menu of the menu bar of the frame (or of
# WINDOW, which has the focus), ITEM chooses in it.
# The menu is a window of its own of the editor's process: ITEM is pressed once it stands
# (else the key would go to the text). A menu the editor closed again before it was seen
# (a window of a start still settling takes the focus back) is opened once more.
popups_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }
menu_item() {
  local pid before i try
  pid="$(xdotool getwindowpid "${3:-$frame}" 2>/dev/null)"
  for try in 1 2 3; do
    before="$(popups_of "$pid")"
    xdotool key --delay 80 "alt+$1"
    for i in $(seq 1 50); do
      if [ "$(popups_of "$pid")" -gt "$before" ]; then
        xdotool key --delay 80 "$2"
        return 0
      fi
      sleep 0.1
    done
  done
  fail "the menu of Alt+$1 did not open"
}

# wait_ended PID TENTHS: whether the process ended within TENTHS tenths of a second.
wait_ended() {
  local i
  for i in $(seq 1 "$2"); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$1" 2>/dev/null
}

# start_editor and winepath_of
. "$root/app/tests/EditorScript.sh"

# The clipboard's CF_UNICODETEXT as UTF-8 (line ends as LF).
clipboard() {
  rm -f "$work/clip.txt"
  run "$bin/ClipPeer.exe" read "$(winepath_of "$work/clip.txt")" >/dev/null 2>&1
  local hex
  hex="$(sed -n 's/^UNICODE //p' "$work/clip.txt")"
  # UTF-16 units up to the terminator (the block may be longer); the escapes go in as
  # printf's format, since as an argument of %b a NUL would end the text. A closing "|"
  # keeps the text's own last line end through the command substitution.
  hex="$(echo "$hex" | sed 's/..../&\n/g' | sed '/^0000$/,$d' | tr -d '\n')"
  printf "$(echo "$hex" | sed 's/\(..\)/\\x\1/g')" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r'
  echo "|"
}

# The whole document, as Copy gives it. The clipboard holds a mark first, so the copy is
# waited for (10 s at most) instead of a time after the keys: the keys are taken, and the
# clipboard written, when the editor gets to them. A document the copy leaves the mark in
# (an empty one copies nothing) reads as empty.
document() {
  run "$bin/ClipPeer.exe" put UNICODE 7E00540057000000 >/dev/null 2>&1   # "~TW"
  xdotool key --window "$frame" ctrl+a ctrl+c
  local got i
  for i in $(seq 1 40); do
    got="$(clipboard)"
    [ "$got" != "~TW|" ] && { echo "$got"; return 0; }
    sleep 0.25
  done
  echo "|"
}

expect_document() {
  local want="$1" got
  got="$(document)"
  [ "$got" = "$want|" ] || fail "$2: expected [$want], got [$got]"
}

# set_key KEY NAME=VALUE...: values of a key under the settings root in the settings file
# of the editors of $bin (TwRegIni.dll keeps them in TwRegIni.ini beside the program),
# written before one starts; set_env NAME=VALUE... the same for the Env key.
set_env() { set_key Env "$@"; }
set_key() {
  python3 - "$bin/TwRegIni.ini" "$@" <<'PY'
import os, sys
path = sys.argv[1]
want = dict(a.split("=", 1) for a in sys.argv[3:])
lines = open(path, encoding="utf-8", errors="surrogateescape").read().splitlines() if os.path.exists(path) else ["; settings tree of TwRegIni"]
keys = ["HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\Software", "HKEY_CURRENT_USER\\Software\\Orvande",
        "HKEY_CURRENT_USER\\Software\\Orvande\\Vessa", "HKEY_CURRENT_USER\\Software\\Orvande\\Vessa\\" + sys.argv[2]]
for key in keys:
    if "[%s]" % key not in lines:
        lines.append("[%s]" % key)
start = lines.index("[%s]" % keys[-1]) + 1
end = start
while end < len(lines) and not lines[end].startswith("["):
    end += 1
body = [l for l in lines[start:end] if l.split("=", 1)[0] not in want]
body += ["%s=%s" % kv for kv in want.items()]
lines[start:end] = body
open(path, "w", encoding="utf-8", errors="surrogateescape").write("\n".join(lines) + "\n")
PY
}
