# Shared set-up for scripts/test, scripts/run and bench/run (sourced, not run).
# Installs what is missing, builds into build/, and starts (and later stops) the
# Wine server and an Xvfb display that the programs need.

TW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TW_BUILD="${TW_BUILD:-$TW_ROOT/build}"
TW_PACKAGES="g++-mingw-w64-x86-64-posix cmake make wine64 xvfb x11-utils xdotool imagemagick fonts-ipafont googletest iconv libonig-dev g++ pkg-config"
export WINEPREFIX="$TW_BUILD/wineprefix"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

tw_log() { echo "[tarnwick] $*" >&2; }

tw_install() {
  local missing="" p
  for p in $TW_PACKAGES; do
    [ "$p" = iconv ] && { command -v iconv >/dev/null || missing="$missing libc-bin"; continue; }
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
  done
  dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q 'install ok installed' || missing="$missing locales"
  local sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  if [ -n "$missing" ]; then
    tw_log "installing:$missing"
    $sudo apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
  fi
  # Wine takes the code page (932) from LANG, but file names outside ASCII need the
  # glibc locale itself to exist.
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    tw_log "generating the ja_JP.UTF-8 locale"
    $sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 >/dev/null 2>&1 || true
  fi
}

tw_build() {
  cmake -S "$TW_ROOT" -B "$TW_BUILD" -DCMAKE_TOOLCHAIN_FILE="$TW_ROOT/cmake/mingw-w64-x86_64.cmake" >"$TW_BUILD.configure.log" 2>&1 \
    || { cat "$TW_BUILD.configure.log"; return 1; }
  cmake --build "$TW_BUILD" -j"$(nproc)" "$@"
}

TW_STARTED_XVFB=""
TW_STARTED_WINESERVER=""

tw_stop() {
  if [ -n "$TW_STARTED_WINESERVER" ]; then wineserver -k >/dev/null 2>&1 || true; TW_STARTED_WINESERVER=""; fi
  if [ -n "$TW_STARTED_XVFB" ]; then kill "$TW_STARTED_XVFB" 2>/dev/null || true; wait "$TW_STARTED_XVFB" 2>/dev/null || true; TW_STARTED_XVFB=""; fi
}

# The prefix is made once; crashes must end the process instead of waiting in a dialog.
tw_start_wine() {
  mkdir -p "$WINEPREFIX"
  # (answers non-zero when a server for the prefix already runs: that one is used)
  wineserver -p >"$TW_BUILD/wineserver.log" 2>&1 </dev/null || true
  TW_STARTED_WINESERVER=1
  if [ ! -f "$WINEPREFIX/.tw-ready" ]; then
    tw_log "creating the Wine prefix"
    "$TW_ROOT/scripts/wine-run" wineboot -i >"$TW_BUILD/wineboot.log" 2>&1 </dev/null || true
    "$TW_ROOT/scripts/wine-run" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$TW_BUILD/wineboot.log" 2>&1 </dev/null
    touch "$WINEPREFIX/.tw-ready"
  else
    # Start the prefix's own services here, with their output in a file: started by
    # the first test instead, they would keep that test's output open and ctest
    # would wait for them until its time limit.
    "$TW_ROOT/scripts/wine-run" wineboot >"$TW_BUILD/wineboot.log" 2>&1 </dev/null || true
  fi
  # The desktop too: the first window of a test would start it otherwise, and the desktop
  # process, which lives as long as any window does, would hold that test's output open.
  # Started here it stays until the server is stopped.
  if [ -n "$DISPLAY" ]; then
    "$TW_ROOT/scripts/wine-run" explorer.exe /desktop >"$TW_BUILD/desktop.log" 2>&1 </dev/null &
    local i p
    for i in $(seq 1 50); do
      for p in $(pgrep -f 'explorer.exe /desktop'); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && break 2
      done
      sleep 0.1
    done
  fi
}

tw_free_display() {
  local n=99
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo "$n"
}

tw_start_xvfb() {
  local n; n="$(tw_free_display)"
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$TW_BUILD/xvfb.log" 2>&1 </dev/null &
  TW_STARTED_XVFB=$!
  local i
  for i in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
}
