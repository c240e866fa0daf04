#!/bin/bash
# The settings backup carried into a fresh Wine prefix: the test program backs a sample
# tree up through the registry editor in the run's prefix, then restores the file in a
# prefix this script makes for itself and compares the values there. The prefix and its
# server are this script's own and go when it ends.
set -u
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
run() { "$root/scripts/wine-run" "$@"; }
work="$(mktemp -d)"
fresh="$work/prefix"
cleanup() {
  [ -d "$fresh" ] && WINEPREFIX="$fresh" run --server -k >/dev/null 2>&1 </dev/null   # tw-own-prefix
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

# The backup's name as the Windows side sees it (drive Z: is the root of every prefix),
# with a blank in it.
mkdir -p "$work/the backups"
export TW_BACKUP_FILE="Z:$(echo "$work/the backups/settings.twereg" | tr '/' '\\')"
TW_BACKUP_PHASE=export run "$bin/DialogsTests.exe" --gtest_filter=SettingsBackupFreshPrefix.* \
  >"$work/export.txt" 2>&1 </dev/null || { cat "$work/export.txt"; fail "the backup"; }
[ -s "$work/the backups/settings.twereg" ] || { cat "$work/export.txt"; fail "no backup file"; }
grep -q 'SKIPPED' "$work/export.txt" && fail "the export phase did not run"

mkdir -p "$fresh"
WINEPREFIX="$fresh" TW_BACKUP_PHASE=import run "$bin/DialogsTests.exe" --gtest_filter=SettingsBackupFreshPrefix.* \
  >"$work/import.txt" 2>&1 </dev/null || { cat "$work/import.txt"; fail "the restore in the fresh prefix"; }
grep -q '\[  PASSED  \] 1 test' "$work/import.txt" || { cat "$work/import.txt"; fail "the restore did not run"; }
[ -d "$fresh/drive_c" ] || fail "no fresh prefix was made"
echo "backup round trip into a fresh prefix: passed"
