#!/bin/sh
# A value the setup writes under code page 932 is read back by a process whose ANSI code
# page is 1252 (Wine takes it from the locale of the process) as the same characters.
# usage: CodePage1252.sh CHILD.exe
# Wine's output goes to a file, not to the test's own output: a process Wine starts on the
# side (its services) would keep that output open and the test waiting for it.
set -u
child=$1
run=$(dirname "$0")/../../scripts/wine-run
out=$(mktemp)
trap 'rm -f "$out"' EXIT
key='Software\TarnwickSetupCodePage'
"$run" "$child" write "$key" Editor >"$out" 2>&1 </dev/null || { cat "$out"; echo "writing under code page 932 failed" >&2; exit 1; }
TW_WINE_LANG=C.UTF-8 "$run" "$child" read "$key" Editor >"$out" 2>&1 </dev/null
status=$?
got=$(tr -d '\r' <"$out")
"$run" "$child" delete "$key" >/dev/null 2>&1 </dev/null
expected='acp=1252 wide=65e5,672c,8a9e,e9,d55c narrow=3f,3f,3f,e9,3f'
if [ "$status" -ne 0 ] || [ "$got" != "$expected" ]; then
  echo "expected: $expected" >&2
  echo "got:      $got" >&2
  exit 1
fi
echo "ok: $got"
