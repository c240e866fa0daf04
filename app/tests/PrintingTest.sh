#!/bin/bash
# Whole-program test of printing: a real Vessa.exe prints a Shift-JIS document to the test
# bed's PDF printer (scripts/common.sh starts the print server) and the PDF is read back:
#   - Ctrl+P opens the print dialog (seen on the screen); with the file name and the page
#     number in the header, OK prints 3 pages whose text pdftotext reads back in order,
#     header, line texts and Japanese included, and whose first page is a picture of text;
#   - "/p FILE" prints FILE and the process ends by itself, with the outline pane shown
#     beside the text too (the pane's paints are held while the print runs);
#   - with the preview component asked for, a stand-in of it (beside the program) draws the
#     pages through the print service.
# Without the print server the test says why and skips (exit 77).
set -u
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
fail() { echo "FAILED: $*"; exit 1; }
. "$root/app/tests/DriveEditor.sh"
batch=""
# The lane's settings outlive the test (the outline pane's switch among them): they are
# put back as they were once the editors are gone.
settings="$bin/TwRegIni.ini"
[ -f "$settings" ] && cp "$settings" "$work/settings.ini"
cleanup() {
  stop_editor
  [ -n "$batch" ] && kill "$batch" 2>/dev/null && wait_ended "$batch" 100
  rm -f "$bin/twpv.dll"
  if [ -f "$work/settings.ini" ]; then cp "$work/settings.ini" "$settings"; else rm -f "$settings"; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${TW_PRINT_OUT:-}" ] || [ ! -d "$TW_PRINT_OUT" ] || [ -z "${CUPS_SERVER:-}" ]; then
  echo "SKIPPED: no print server of the test bed (TW_PRINT_OUT, CUPS_SERVER); scripts/test starts one as root"
  exit 77
fi
for tool in pdftotext pdfinfo pdftoppm; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool (poppler-utils) is missing"; exit 77; }
done

# The PDF of the job whose document name holds $1, waited for (90 s at most).
wait_pdf() {
  local pdf="" i
  for i in $(seq 1 900); do
    pdf="$(ls "$TW_PRINT_OUT"/job-*-"$1"*.pdf 2>/dev/null | head -1)"
    [ -n "$pdf" ] && { echo "$pdf"; return 0; }
    sleep 0.1
  done
  return 1
}

# The print settings the editors of this folder read (TwRegIni.dll keeps them in the INI
# file beside the program): the header with the file name and the page number, no line
# numbers, the dialogs of PrintType 0, and the preview component asked for, which is not
# installed here: the dialogs stand in for it.
set_env PFileName=dword:00000001 PPageNo=dword:00000001 PLineNo=dword:00000000 PrintType=dword:00000000 \
  PrintAddin=dword:00000001

tag="tw$$x$RANDOM"
# 150 lines: three pages at the printer's 9 points.
for i in $(seq 1 150); do printf '行%03d 日本語の印刷 line %d\r\n' "$i" "$i"; done | iconv -f UTF-8 -t SHIFT_JIS >"$work/$tag.txt"

# --- the preview component ------------------------------------------------------------------
# Beside the program, the stand-in is registered by the editor and its dialog draws the
# pages through the print service, from the editor's own thread.
if [ -f "$bin/preview/twpv.dll" ]; then
  ln -sf "$bin/preview/twpv.dll" "$bin/twpv.dll"
  export TW_PREVIEW_OUT="$(winepath_of "$work/preview.txt")"
  start_editor "$work/$tag.txt" "$tag\\.txt .*- Vessa"
  xdotool key --delay 30 ctrl+p
  for i in $(seq 1 300); do [ -s "$work/preview.txt" ] && break; sleep 0.1; done
  [ -s "$work/preview.txt" ] || fail "the preview component did not run (or drew nothing)"
  # The stand-in writes page by page: its file is whole once the last line is in it.
  for i in $(seq 1 100); do grep -q ' line 150$' "$work/preview.txt" && break; sleep 0.1; done
  grep -q '^pages [2-9]' "$work/preview.txt" || fail "the preview counted $(head -1 "$work/preview.txt")"
  grep -q "$tag.txt *Page 1" "$work/preview.txt" || fail "the preview's first page has no header"
  grep -q '行001 日本語の印刷 line 1$' "$work/preview.txt" || fail "the preview's first page lacks the first line"
  grep -q '行150 日本語の印刷 line 150$' "$work/preview.txt" || fail "the preview lacks the last line"
  [ "$(grep -c ' line [0-9]*$' "$work/preview.txt")" = 150 ] || fail "the preview's pages do not hold the 150 lines once"
  stop_editor
  rm -f "$bin/twpv.dll"
fi

# --- Ctrl+P, the dialog, OK --------------------------------------------------------------
# The print dialog is the system's: its title is in the system's language ("印刷" where the
# system has the Japanese texts, as Wine 10 has).
# The component asked for is not installed (any more): the print dialog stands in for it.
start_editor "$work/$tag.txt" "$tag\\.txt .*- Vessa"
xdotool key --delay 30 ctrl+p
dialog=""
for i in $(seq 1 100); do
  dialog="$(xdotool search --onlyvisible --name '^(Print|印刷)$' 2>/dev/null | head -1)"
  [ -n "$dialog" ] && break
  sleep 0.1
done
if [ -z "$dialog" ]; then
  shown=""
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do shown="$shown '$(xdotool getwindowname "$w" 2>/dev/null)'"; done
  import -window root "${TMPDIR:-/tmp}/tw-print-dialog-$$.png" 2>/dev/null
  fail "Ctrl+P opened no print dialog; the display shows:${shown:- nothing} (${TMPDIR:-/tmp}/tw-print-dialog-$$.png)"
fi
# The dialog stands on the screen: its OK and Close buttons are drawn (pixels of the
# dialog's face colour around them, not the editor's white text area), looked at until
# it has painted (10 s at most).
geometry="$(xdotool getwindowgeometry "$dialog" | awk '/Geometry/ {print $2}')"
position="$(xdotool getwindowgeometry "$dialog" | awk '/Position/ {split($2, p, ","); print "+" p[1] "+" p[2]}')"
[ -n "$geometry" ] && [ -n "$position" ] || fail "the print dialog has no geometry"
for i in $(seq 1 40); do
  import -window root "$work/dialog.png"
  shown="$(convert "$work/dialog.png" -crop "$geometry$position" -format '%c' histogram:info:- 2>/dev/null | sort -rn | head -1)"
  case "$shown" in ""|*white*|*FFFFFF*) sleep 0.25 ;; *) break ;; esac
done
[ -n "$shown" ] || fail "the screenshot holds no dialog area"
case "$shown" in *white*|*FFFFFF*) fail "the print dialog's area is the text's white: $shown" ;; esac
# OK (the settings ticked the file name and the page number).
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key --delay 60 Return
pdf="$(wait_pdf "$tag")" || fail "no PDF came from the print (see $TW_PRINT_OUT)"
pages="$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')"
[ "$pages" = 3 ] || fail "150 lines printed on $pages pages, not 3"
for page in 1 2 3; do
  text="$(pdftotext -f "$page" -l "$page" -layout "$pdf" - | tr -d '\r')"
  echo "$text" | grep -q "$tag.txt *Page $page" || fail "page $page has no header with the name and \"Page $page\": $(echo "$text" | head -2)"
done
all="$(pdftotext -layout "$pdf" - | grep -o 'line [0-9]*' | tr '\n' ' ')"
want="$(for i in $(seq 1 150); do printf 'line %d ' "$i"; done)"
[ "$all" = "$want" ] || fail "the lines are not all there in order: $all"
pdftotext -f 1 -l 1 "$pdf" - | grep -q '行001 日本語の印刷 line 1' || fail "the Japanese text does not read back"
pdftotext -f 3 -l 3 "$pdf" - | grep -q '行150 日本語の印刷 line 150' || fail "the last line is not on page 3"
pdftoppm -r 30 -f 1 -l 1 -png "$pdf" "$work/page"
inked="$(convert "$work"/page-1.png -threshold 50% -format '%[fx:round((1-mean)*w*h)]' info: 2>/dev/null)"
[ "${inked:-0}" -gt 200 ] || fail "the first page's picture holds no text ($inked dark pixels)"
stop_editor

# --- "/p FILE": printed, and the process ends ------------------------------------------------
# With the outline pane shown (View > Outline, stored for the configuration the file opens in).
printf 'one\r\n' >"$work/outline.txt"
# ("Default" in a fresh settings tree; an earlier test of the lane may have left it on)
outline_stored() { [ -f "$settings" ] && grep -q '^Outline=dword:00000001' "$settings"; }
if ! outline_stored; then
  start_editor "$work/outline.txt" "outline\\.txt .*- Vessa"
  menu_item v o
  for i in $(seq 1 100); do outline_stored && break; sleep 0.1; done
  outline_stored || fail "View > Outline did not store the outline pane"
  stop_editor
fi
ptag="tw$$p$RANDOM"
printf 'バッチ印刷の一行目\r\n二行目 second\r\n' | iconv -f UTF-8 -t SHIFT_JIS >"$work/$ptag.txt"
# "/p" must lead its command line, so this start cannot skip the hang check as the others
# do ("/;"); the editors above were ended by force, and what the lane's settings say of
# the last start is what the question is asked from: it is shown if it does not end.
hangmark="$(grep -a '^HangCheckVer=' "$bin/TwRegIni.ini" 2>/dev/null)"
# (wine-run itself, so that $! is the editor's process and not a subshell's)
"$root/scripts/wine-run" "$bin/Vessa.exe" /p "$(winepath_of "$work/$ptag.txt")" >"$work/batch.log" 2>&1 &
batch=$!
if ! wait_ended "$batch" 900; then
  shown=""
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do shown="$shown '$(xdotool getwindowname "$w" 2>/dev/null)'"; done
  import -window root "$work/batch.png" 2>/dev/null && cp "$work/batch.png" "${TMPDIR:-/tmp}/tw-batch-print-$$.png"
  fail "\"/p FILE\" did not end after printing; the display shows:${shown:- nothing}; settings before it: ${hangmark:-no HangCheckVer}; screenshot ${TMPDIR:-/tmp}/tw-batch-print-$$.png"
fi
batch=""
pdf="$(wait_pdf "$ptag")" || fail "\"/p FILE\" printed nothing"
pdftotext "$pdf" - | grep -q 'バッチ印刷の一行目' || fail "the batch print's text does not read back"
echo "PASSED"
