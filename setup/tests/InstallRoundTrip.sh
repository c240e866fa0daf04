#!/bin/sh
# The install round trip of TwSetup.exe in a Wine prefix made here for this run alone: a
# fresh system with no editor, no associations and no shortcuts, so that everything the
# checks find was written by the setup program. The built programs are linked into a
# source folder on drive C: (with the stand-in shell extension beside them), the driver
# runs inside the prefix, and the prefix's own server is ended and the prefix removed
# on every way out.
# usage: InstallRoundTrip.sh BIN STANDINS DRIVER.exe WORK
set -u
bin=$1
standins=$2
driver=$3
work=$4
root="$(cd "$(dirname "$0")/../.." && pwd)"
run="$root/scripts/wine-run"
prefix="$work/prefix"
log="$work/wine.log"

rm -rf "$work"
mkdir -p "$prefix"
WINEPREFIX="$prefix"
export WINEPREFIX
cleanup() {
  # Only this prefix's server: it ends every program of the prefix and nothing else.
  "$run" --server -k >/dev/null 2>&1 </dev/null  # tw-own-prefix
  "$run" --server -w >/dev/null 2>&1 </dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The servers write to the log: a server holding the test's output would keep the run
# waiting for it.
"$run" --server -p >>"$log" 2>&1 </dev/null
"$run" wineboot -i >>"$log" 2>&1 </dev/null || { echo "wineboot failed"; cat "$log"; exit 1; }
"$run" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$log" 2>&1 </dev/null
"$run" explorer.exe /desktop >>"$log" 2>&1 </dev/null &

source="$prefix/drive_c/setup-source"
mkdir -p "$source"
for f in "$bin"/*; do ln -s "$f" "$source/"; done
ln -sf "$standins/TwShellEx64.dll" "$source/TwShellEx64.dll"

TW_SETUP_SOURCE='C:\setup-source'
TW_SETUP_DEST='C:\Program Files\Vessa Editor'
export TW_SETUP_SOURCE TW_SETUP_DEST
"$run" "$driver" </dev/null
