# Sourced by the whole-program test scripts: starting a real Vessa.exe on a file and
# making its frame the one the keys go to. Needs run, fail and work of the script.

winepath_of() { echo "Z:$(echo "$1" | tr / '\\')"; }

# start_editor FILE TITLE-PATTERN [ARGUMENT...]: sets editor (the editor's own process:
# wine-run becomes it) and frame (the X window), and clicks into the text at x y of
# EDITOR_CLICK ("400 300" unless set).
# The start skips the hang check ("/;"): an editor an earlier test ended before its window
# stood leaves the mark of a start under way, and this one would ask with no one to answer.
start_editor() {
  local file="$1" pattern="$2"
  shift 2
  # Not through a shell function: started in the background, a function runs in a subshell
  # of its own, and $! would name that subshell instead of the editor.
  "$root/scripts/wine-run" "$bin/Vessa.exe" "/;" "$@" "$(winepath_of "$file")" >"$work/vessa.log" 2>&1 &
  editor=$!
  frame=""
  for i in $(seq 1 300); do
    frame="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1)"
    [ -n "$frame" ] && break
    sleep 0.1
  done
  [ -n "$frame" ] || fail "the editor's window did not stand"
  sleep 1
  # Without a window manager nothing activates the new window: a click into its text does,
  # as it would for a user. A window found while the program still builds its frame can be
  # gone by the time it is clicked (the X server answers BadWindow): find it again.
  local try
  for try in $(seq 1 20); do
    timeout 10 xdotool windowfocus --sync "$frame" 2>/dev/null &&
      xdotool mousemove --window "$frame" ${EDITOR_CLICK:-400 300} click 1 2>/dev/null && break
    [ "$try" = 20 ] && fail "the editor's window could not be clicked"
    sleep 0.3
    frame="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1)"
  done
  sleep 0.3
}
