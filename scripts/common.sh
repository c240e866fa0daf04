# Shared set-up for scripts/test, scripts/run and bench/run (sourced, not run).
# Installs what is missing, builds into build/, and starts (and later stops) the
# Wine server and an Xvfb display that the programs need.

TW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TW_BUILD="${TW_BUILD:-$TW_ROOT/build}"
TW_PACKAGES="g++-mingw-w64-x86-64-posix cmake make wine64 xvfb x11-utils xdotool imagemagick fonts-ipafont googletest iconv libonig-dev g++ pkg-config"
# What a minimal root lacks that the scripts call: pgrep (procps), python3 (the print
# backend and the test scripts' small editors of settings files).
TW_PACKAGES="$TW_PACKAGES procps python3"
# A window manager on each display (tw_wm), plain and without compositing.
TW_PACKAGES="$TW_PACKAGES openbox"
# The tests' printer: the print server, Ghostscript and the font tables for its PDF
# backend (scripts/print-backend), and poppler's pdftotext and pdftoppm to read the PDFs.
TW_PACKAGES="$TW_PACKAGES cups ghostscript python3-fonttools poppler-utils"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all
# No .NET or HTML engine to install, and no menu builder: Wine runs it whenever a program
# adds a recent document or a shortcut, and it would outlive the program that started it.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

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
  [ "$TW_WINE" = 10 ] || return 0
  if tw_wine10_root && "$TW_ROOT/scripts/wine-run" --server --version >/dev/null 2>&1 </dev/null; then return 0; fi
  # Asked for by name, Wine 10 is a must; by default a machine where it cannot be set up
  # (no package source, no mount namespace for a non-root user without sudo) runs the
  # tests under its own Wine, and says so.
  if [ "$TW_WINE_ASKED" = 10 ]; then
    tw_log "Wine 10 could not be set up (above); TW_WINE=8 runs under the machine's own Wine"
    return 1
  fi
  tw_log "Wine 10 could not be set up (above): running under the machine's own Wine instead"
  TW_WINE=8
  tw_select_wine
}

# The test bed's Wine: Wine 10 from a Debian 13 root made once beside the host
# (tw_wine10_root) and reached through scripts/wine-run; TW_WINE=8 takes the machine's own
# (Wine 8 on Debian 12). Each Wine has prefixes of its own: a prefix that Wine 10 has
# updated is not one for Wine 8, and the two servers do not speak to each other's programs.
TW_WINE_ASKED="${TW_WINE:-}"
TW_WINE="${TW_WINE:-10}"
TW_WINE10_ROOT="${TW_WINE10_ROOT:-/var/cache/tarnwick/wine10-root}"
export TW_WINE10_ROOT
tw_select_wine() {
  export TW_WINE
  TW_PREFIX_NAME=wineprefix
  [ "$TW_WINE" = 10 ] && TW_PREFIX_NAME=wineprefix-wine10
  export WINEPREFIX="$TW_BUILD/$TW_PREFIX_NAME"
}
tw_select_wine
# What the root holds: Wine 10 and its 64-bit loader, the Japanese fonts, the locale,
# xdotool, which tests run from inside Wine (through /bin/sh) to type and click, and the
# print client library through which Wine finds the print server's printers (without it
# Wine has none). The display, the screenshots, the print server and the rest of the
# display tools stay the host's.
TW_WINE10_PACKAGES="wine wine64 fonts-ipafont locales xdotool libcups2t64"

# The package source of the host, for the root: the source that serves the host's own
# release (its codename in /etc/os-release, "bookworm" on Debian 12), not one of another
# maker's packages or the security updates; failing that, the first source.
tw_debian_source() {
  local u="" codename=""
  codename="$(. /etc/os-release 2>/dev/null; echo "${VERSION_CODENAME:-}")"
  u="$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v want="$codename" '
    /^[ \t]*$/ { if (uri != "" && hit) { print uri; exit } uri = ""; hit = 0; next }
    /^URIs:/ { uri = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == want) hit = 1 }
    END { if (uri != "" && hit) print uri }' | head -1)"
  [ -n "$u" ] || u="$(grep -hsE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk -v want="$codename" '{ for (i = 2; i < NF; i++) if ($i ~ /^[a-z]+:\/\//) { if ($(i + 1) == want) { print $i; exit } break } }')"
  [ -n "$u" ] || u="$(grep -hsE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2; exit}')"
  [ -n "$u" ] || u="$(grep -hsE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '{ for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }')"
  echo "$u"
}

# The root's packages and locale, installed from inside it: in a mount namespace of its
# own, whose mounts of /proc and /dev go with it.
tw_wine10_packages() {
  local dir="$1" sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo unshare -m sh -c '
    root="$1"; shift
    mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" || exit 1
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@" &&
    chroot "$root" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 &&
    chroot "$root" apt-get clean' sh "$dir" $TW_WINE10_PACKAGES >>"$TW_WINE10_ROOT.log" 2>&1 ||
    { tail -20 "$TW_WINE10_ROOT.log" >&2; tw_log "the Wine 10 root took not all of its packages (see $TW_WINE10_ROOT.log)"; return 1; }
}

# Makes the Debian 13 root with Wine 10 once (debootstrap, minbase; about 1.2 GB), in a
# folder outside the checkout that later runs reuse. It is made under a name of its own and
# renamed when complete, so a run stopped half-way leaves nothing a later run takes for a
# root. Its mark holds the list of its packages: a root made with an older list gets what
# it lacks. Remove the folder ($TW_WINE10_ROOT) to have it made anew.
tw_wine10_root() {
  local root="$TW_WINE10_ROOT" part="$TW_WINE10_ROOT.part" source sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  if [ -x "$root/usr/lib/wine/wine64" ] && [ -f "$root/.tw-ready" ]; then
    [ "$(cat "$root/.tw-ready")" = "$TW_WINE10_PACKAGES" ] && return 0
    tw_log "adding to the Wine 10 root: $TW_WINE10_PACKAGES"
    tw_wine10_packages "$root" || return 1
    echo "$TW_WINE10_PACKAGES" | $sudo tee "$root/.tw-ready" >/dev/null
    return 0
  fi
  command -v debootstrap >/dev/null || {
    tw_log "installing: debootstrap"
    $sudo apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq debootstrap >/dev/null
  }
  source="$(tw_debian_source)"
  [ -n "$source" ] || { tw_log "no Debian package source found in /etc/apt for the Wine 10 root"; return 1; }
  tw_log "making the Wine 10 root in $root (once; a few minutes)"
  $sudo rm -rf "$part"
  $sudo mkdir -p "$(dirname "$root")"
  $sudo debootstrap --variant=minbase trixie "$part" "$source" >"$root.log" 2>&1 ||
    { tail -20 "$root.log" >&2; tw_log "debootstrap failed (see $root.log)"; return 1; }
  tw_wine10_packages "$part" || return 1
  echo "$TW_WINE10_PACKAGES" | $sudo tee "$part/.tw-ready" >/dev/null
  $sudo rm -rf "$root"
  $sudo mv "$part" "$root"
}

# The cores this run may use: nproc (the CPUs the process may run on), capped by a CPU quota
# of its control group, which a container's limit sets and nproc does not show. A build or
# test run that counts more cores than it gets overloads the machine past what the tests'
# bounds allow.
tw_cores() {
  local n quota="" period="" c
  n="$(nproc)"
  if [ -r /sys/fs/cgroup/cpu.max ]; then
    read -r quota period </sys/fs/cgroup/cpu.max
  elif [ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ] && [ -r /sys/fs/cgroup/cpu/cpu.cfs_period_us ]; then
    quota="$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us)"
    period="$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)"
  fi
  case "$quota$period" in
    *[!0-9]*|"") ;;
    *) if [ "$quota" -gt 0 ] && [ "$period" -gt 0 ]; then
         c=$(( (quota + period - 1) / period ))
         [ "$c" -lt "$n" ] && n="$c"
       fi ;;
  esac
  [ "$n" -ge 1 ] || n=1
  echo "$n"
}

# The CPUs this shell may run on, as a list of numbers ("0-3,8" read as 0 1 2 3 8).
tw_cpu_list() {
  local list part a b
  list="$(taskset -cp $$ 2>/dev/null | sed 's/.*: //')"
  [ -n "$list" ] || { seq 0 $(( $(nproc) - 1 )); return; }
  for part in ${list//,/ }; do
    case "$part" in
      *-*) a="${part%-*}"; b="${part#*-}"; seq "$a" "$b" ;;
      *) echo "$part" ;;
    esac
  done
}

tw_build() {
  cmake -S "$TW_ROOT" -B "$TW_BUILD" -DCMAKE_TOOLCHAIN_FILE="$TW_ROOT/cmake/mingw-w64-x86_64.cmake" >"$TW_BUILD.configure.log" 2>&1 \
    || { cat "$TW_BUILD.configure.log"; return 1; }
  cmake --build "$TW_BUILD" -j"$(tw_cores)" "$@"
}

TW_STARTED_XVFB=""
TW_STARTED_WM=""
TW_STARTED_WINESERVER=""
TW_STARTED_CUPSD=""

TW_LANE_XVFBS=""
TW_LANE_PREFIXES=""

tw_stop() {
  if [ -n "$TW_STARTED_CUPSD" ]; then kill "$TW_STARTED_CUPSD" 2>/dev/null || true; wait "$TW_STARTED_CUPSD" 2>/dev/null || true; TW_STARTED_CUPSD=""; fi
  # Only servers this run started: the build's prefix when no server ran for it before,
  # and the lanes' prefixes, which the run made.
  if [ -n "$TW_STARTED_WINESERVER" ]; then "$TW_ROOT/scripts/wine-run" --server -k >/dev/null 2>&1 || true; TW_STARTED_WINESERVER=""; fi  # tw-own-prefix
  local p
  for p in $TW_LANE_PREFIXES; do WINEPREFIX="$p" "$TW_ROOT/scripts/wine-run" --server -k >/dev/null 2>&1 || true; done  # tw-own-prefix
  TW_LANE_PREFIXES=""
  # Each lane's window manager before its display (TW_LANE_XVFBS lists them so).
  for p in $TW_LANE_XVFBS; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  TW_LANE_XVFBS=""
  # The lanes are gone: ctest run by hand after this finds no list of them.
  if [ -n "${TW_LANES:-}" ]; then rm -f "$TW_LANES/resources.json"; fi
  tw_stop_xvfb
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  for p in $TW_SHARED_MOUNTS; do $sudo umount "$p" 2>/dev/null || true; done
  TW_SHARED_MOUNTS=""
}

# Ends the display tw_start_xvfb started and its window manager.
tw_stop_xvfb() {
  local p
  for p in $TW_STARTED_WM $TW_STARTED_XVFB; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  TW_STARTED_WM=""
  TW_STARTED_XVFB=""
}

# The face names a Japanese Windows gives its dialogs and bars, mapped to the installed
# Japanese fonts (the prefix's font substitutes): Wine would otherwise serve "MS Shell Dlg"
# with a Latin face and the Japanese glyphs from a wider fallback, and labels laid out for
# the real dialog font would not fit. With the Shift-JIS character set (",128") too, as a
# Japanese Windows has them: the bitmap faces (FixedSys, System, Terminal) asked for with
# it would otherwise be Wine's bitmap fonts, which have no kana or kanji, and Japanese text
# drawn in them would be boxes. Written once per prefix (the mark file says so; a new list
# gets a new mark, and prefixes made before it take the list again).
TW_FONT_SUBSTITUTES="MS Shell Dlg=IPAPGothic
MS Shell Dlg 2=IPAPGothic
MS UI Gothic=IPAPGothic
MS PGothic=IPAPGothic
ＭＳ Ｐゴシック=IPAPGothic
MS Gothic=IPAGothic
ＭＳ ゴシック=IPAGothic
MS Mincho=IPAMincho
ＭＳ 明朝=IPAMincho
MS PMincho=IPAPMincho
ＭＳ Ｐ明朝=IPAPMincho
Meiryo=IPAPGothic
Meiryo UI=IPAPGothic
メイリオ=IPAPGothic
FixedSys,128=IPAGothic,128
System,128=IPAGothic,128
Terminal,128=IPAGothic,128
MS Gothic,128=IPAGothic,128
ＭＳ ゴシック,128=IPAGothic,128
MS PGothic,128=IPAPGothic,128
ＭＳ Ｐゴシック,128=IPAPGothic,128
MS UI Gothic,128=IPAPGothic,128
MS Mincho,128=IPAMincho,128
ＭＳ 明朝,128=IPAMincho,128
MS PMincho,128=IPAPMincho,128
ＭＳ Ｐ明朝,128=IPAPMincho,128"
TW_FONTS_MARK=.tw-fonts-2
tw_prefix_fonts() {
  local prefix="$1" log="$2" line
  [ -f "$prefix/$TW_FONTS_MARK" ] && return 0
  while IFS= read -r line; do
    WINEPREFIX="$prefix" "$TW_ROOT/scripts/wine-run" reg add \
      'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
      /v "${line%%=*}" /t REG_SZ /d "${line#*=}" /f >>"$log" 2>&1 </dev/null || return 0
  done <<<"$TW_FONT_SUBSTITUTES"
  touch "$prefix/$TW_FONTS_MARK"
}

# Under Wine 10.0 a window that covers its monitor without a caption (the editor's full
# screen) has the pointer clipped to the monitor while it is in front; once a dialog or box
# it owned closes, the clip is taken off and put back without end inside the thread's
# message loop, so the editor takes no message again (measured: the command sweep hung
# on the first dialog after Full screen; a person's editor under Wine 10 hangs the same).
# The prefixes of Wine 10 do not clip the pointer for a window ("GrabPointer" off): the
# editor never clips it itself, so only that loop goes. Written once per prefix (the mark
# file says so).
TW_POINTER_MARK=.tw-nograb-1
tw_prefix_pointer() {
  local prefix="$1" log="$2"
  [ "$TW_WINE" = 10 ] || return 0
  [ -f "$prefix/$TW_POINTER_MARK" ] && return 0
  WINEPREFIX="$prefix" "$TW_ROOT/scripts/wine-run" reg add 'HKCU\Software\Wine\X11 Driver' \
    /v GrabPointer /t REG_SZ /d N /f >>"$log" 2>&1 </dev/null || return 0
  touch "$prefix/$TW_POINTER_MARK"
}

# Under Wine 10 every Wine process, its server too, sees the host's files through a mount
# namespace of its own (scripts/wine-run), a copy of the host's mounts when it started: a
# file system mounted later (the full-disk tests' tmpfs) would not reach a server started
# before it, which opens the files for its programs. The folders that tests mount on are
# shared mounts of the host (a bind of the folder onto itself), whose later mounts reach
# the namespaces too; tw_stop takes them down.
TW_SHARED_MOUNTS=""
tw_shared_mounts() {
  [ "$TW_WINE" = 10 ] || return 0
  local d="$TW_BUILD/fulldisk" sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  mkdir -p "$d"
  mountpoint -q "$d" && return 0
  $sudo mount --bind "$d" "$d" 2>/dev/null && $sudo mount --make-shared "$d" 2>/dev/null ||
    { tw_log "could not share $d with the Wine 10 namespaces: the full-disk tests may fail"; return 0; }
  TW_SHARED_MOUNTS="$TW_SHARED_MOUNTS $d"
}

# The prefix is made once; crashes must end the process instead of waiting in a dialog.
tw_start_wine() {
  tw_shared_mounts
  mkdir -p "$WINEPREFIX"
  # wineserver -p answers non-zero when a server for the prefix already runs (a person's
  # editors of scripts/run, say): that one is used, and left running at the end.
  if "$TW_ROOT/scripts/wine-run" --server -p >"$TW_BUILD/wineserver.log" 2>&1 </dev/null; then TW_STARTED_WINESERVER=1; fi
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
  tw_prefix_fonts "$WINEPREFIX" "$TW_BUILD/wineboot.log"
  tw_prefix_pointer "$WINEPREFIX" "$TW_BUILD/wineboot.log"
  # The desktop too (a server some other program started is not ours to hold open).
  if [ -n "$DISPLAY" ]; then
    : >"$TW_BUILD/desktop.log"
    tw_start_desktop "$WINEPREFIX" "$TW_BUILD/desktop.log" ${TW_STARTED_WINESERVER:+hold}
  fi
}

# The prefix's desktop process, started here with the display set: the first window of a
# test would start it otherwise, and it would hold that test's output open. Wine closes a
# desktop a moment after its last program ended, and the desktop process exits; a program
# started in that moment can take the dying desktop's windows for its own and be ended by
# an X error (platform/tests/DesktopHolder.cpp). With "hold", TwDesktopHolder.exe (once
# built) keeps the desktop open until the prefix's server is stopped. Arguments: the
# prefix, a log file, "hold" or nothing.
tw_start_desktop() {
  local prefix="$1" log="$2" hold="${3:-}" i p
  WINEPREFIX="$prefix" "$TW_ROOT/scripts/wine-run" explorer.exe /desktop >>"$log" 2>&1 </dev/null &
  for i in $(seq 1 100); do
    for p in $(pgrep -f 'explorer.exe /desktop'); do
      tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && break 2
    done
    sleep 0.1
  done
  if [ -n "$hold" ] && [ -f "$TW_BUILD/bin/TwDesktopHolder.exe" ]; then
    WINEPREFIX="$prefix" "$TW_ROOT/scripts/wine-run" "$TW_BUILD/bin/TwDesktopHolder.exe" >>"$log" 2>&1 </dev/null &
  fi
}

# Starts the prefix's services and its desktop; makes the prefix on its first use.
# Arguments: the prefix, a log file. WINEPREFIX and DISPLAY as the caller sets them; the
# caller's CPU affinity is inherited by the server and every process of the prefix.
tw_boot_prefix() {
  local prefix="$1" log="$2"
  mkdir -p "$prefix"
  WINEPREFIX="$prefix" "$TW_ROOT/scripts/wine-run" --server -p >>"$log" 2>&1 </dev/null || true
  if [ ! -f "$prefix/.tw-ready" ]; then
    WINEPREFIX="$prefix" "$TW_ROOT/scripts/wine-run" wineboot -i >>"$log" 2>&1 </dev/null || true
    WINEPREFIX="$prefix" "$TW_ROOT/scripts/wine-run" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$log" 2>&1 </dev/null
    touch "$prefix/.tw-ready"
  else
    WINEPREFIX="$prefix" "$TW_ROOT/scripts/wine-run" wineboot >>"$log" 2>&1 </dev/null || true
  fi
  tw_prefix_fonts "$prefix" "$log"
  tw_prefix_pointer "$prefix" "$log"
  tw_start_desktop "$prefix" "$log" hold
}

# Lanes for the tests that need a display, a prefix and a program folder to themselves
# (scripts/lane-run). Argument: how many. Writes the lane list to
# $TW_BUILD/lanes/resources.json, where ctest looks for it, and exports what lane-run reads.
# Each lane's wineserver and every program of the lane run on one CPU of their own (the
# file "cpu" of the lane): nearly every window, message and timer call of a Wine program is
# a round trip to its wineserver, and a round trip between two CPUs costs ten times one on
# a single CPU, where the server and its client simply take turns.
tw_start_lanes() {
  local count="$1" i dir n f cpus
  cpus=($(tw_cpu_list))
  export TW_LANES="$TW_BUILD/lanes" TW_SOURCE_BIN="$TW_BUILD/bin"
  mkdir -p "$TW_LANES"
  for i in $(seq 1 "$count"); do
    dir="$TW_LANES/$i"
    mkdir -p "$dir"
    # A fresh program folder each run: links to what was built, no settings file.
    rm -rf "$dir/bin"
    "$TW_ROOT/scripts/lane-bin" "$dir/bin" "$TW_SOURCE_BIN"
    # The display is the other server every window call of the lane talks to: on the
    # lane's CPU too.
    echo "${cpus[$(( (i - 1) % ${#cpus[@]} ))]}" >"$dir/cpu"
    tw_xvfb "$(cat "$dir/cpu")" "$dir/xvfb.log" || return 1
    TW_LANE_XVFBS="$TW_LANE_XVFBS $TW_WM_PID $TW_XVFB_PID"
    echo ":$TW_XVFB_DISPLAY" >"$dir/display"
    echo "$dir/$TW_PREFIX_NAME" >"$dir/prefix"
    TW_LANE_PREFIXES="$TW_LANE_PREFIXES $dir/$TW_PREFIX_NAME"
  done
  # The prefixes boot side by side (the first boot of a prefix takes a while).
  local boots=""
  for i in $(seq 1 "$count"); do
    dir="$TW_LANES/$i"
    ( taskset -cp "$(cat "$dir/cpu")" "$BASHPID" >/dev/null
      DISPLAY="$(cat "$dir/display")" tw_boot_prefix "$dir/$TW_PREFIX_NAME" "$dir/wine.log" ) &
    boots="$boots $!"
  done
  for i in $boots; do wait "$i"; done
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"lane": ['
    for i in $(seq 1 "$count"); do
      [ "$i" -gt 1 ] && printf ', '
      printf '{"id": "%s", "slots": 1}' "$i"
    done
    printf ']}]}\n'
  } >"$TW_LANES/resources.json"
}

# How many lanes a run gets: one per two cores, at least two, at most six (each lane's
# editors start under Wine at once; more lanes load the machine past what the tests'
# waits for an editor allow). Two cores get three: their lanes kept the CPUs only a
# quarter to a third busy (the programs wait on windows), and the suite took 27 minutes in
# three lanes against 35 in two, with no failure.
tw_lane_count() {
  local c n; c="$(tw_cores)"; n="$(( c / 2 ))"
  [ "$n" -lt 2 ] && n=2
  [ "$c" -ge 2 ] && [ "$n" -lt 3 ] && n=3
  [ "$n" -gt 6 ] && n=6
  echo "$n"
}

# An Xvfb on a display number it finds free itself (-displayfd): a number picked here from
# the files in /tmp can be taken by another run starting at the same moment, or by a server
# of another root on this machine (X's abstract sockets are shared past a chroot), and the
# second server then fails while its lane draws on the first one's screen. Arguments: the
# CPU to run on (or "" for any), the log file. Sets TW_XVFB_PID and TW_XVFB_DISPLAY, and
# TW_WM_PID to the display's window manager (tw_wm), which ends with the display.
tw_xvfb() {
  local cpu="$1" log="$2" numberFile i
  local pin=()
  [ -n "$cpu" ] && pin=(taskset -c "$cpu")
  numberFile="$(mktemp)"
  ( exec "${pin[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numberFile" >"$log" 2>&1 </dev/null ) &
  TW_XVFB_PID=$!
  for i in $(seq 1 600); do
    [ -s "$numberFile" ] && break
    kill -0 "$TW_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  TW_XVFB_DISPLAY="$(tr -dc 0-9 <"$numberFile")"
  rm -f "$numberFile"
  if [ -z "$TW_XVFB_DISPLAY" ]; then
    tw_log "Xvfb did not start (see $log)"
    return 1
  fi
  tw_wm "$cpu" "$log"
}

# The display's window manager, as a desktop has one: Wine 10 hands a top-level window's
# showing, hiding, moves and activation to it and waits for its answer (the window's
# WM_STATE, a configure notice); with none on the display it holds back later hides and
# moves of that window (the screen test's tab-mode steps failed on that). Openbox, a plain
# stacking one without compositing, with a configuration of the tests' own
# (scripts/openbox-rc.xml): a click gives a window the focus, and no key or click is taken
# from the programs. It draws the title bars: Wine leaves a window's caption to the window
# manager when there is one ("Decorated"="N" in a prefix would have Wine draw it at the top
# of the window's place on the display, where the screen tests look for the menu bar).
# What it changes besides is in the README (full screen, new windows made active). evilwm,
# smaller, lost track of where a tab's frame shown again stood (Wine took clicks for
# another place than the one on the screen). Its own settings and a person's are not read
# (HOME names no folder). Under Wine 10 only: Wine 8 needs none, and with one its window
# tests did not all hold (a click into an editor left a new window of the test program in
# front). Arguments: the CPU (or ""), the log file. Sets TW_WM_PID ("" when there is none).
tw_wm() {
  local cpu="$1" log="$2" i
  local pin=()
  [ -n "$cpu" ] && pin=(taskset -c "$cpu")
  TW_WM_PID=""
  [ "$TW_WINE" = 10 ] || return 0
  command -v openbox >/dev/null || { tw_log "no window manager (openbox is missing) on :$TW_XVFB_DISPLAY"; return 0; }
  ( exec env HOME=/nonexistent XDG_CONFIG_HOME=/nonexistent XDG_CONFIG_DIRS=/nonexistent DISPLAY=":$TW_XVFB_DISPLAY" \
      "${pin[@]}" openbox --config-file "$TW_ROOT/scripts/openbox-rc.xml" >>"$log" 2>&1 </dev/null ) &
  TW_WM_PID=$!
  # Ready once it has named itself on the display's root window (EWMH's check window).
  for i in $(seq 1 100); do
    DISPLAY=":$TW_XVFB_DISPLAY" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$TW_WM_PID" 2>/dev/null || break
    sleep 0.1
  done
  tw_log "the window manager on :$TW_XVFB_DISPLAY did not start (see $log)"
}

tw_start_xvfb() {
  tw_xvfb "" "$TW_BUILD/xvfb.log" || return 1
  TW_STARTED_XVFB=$TW_XVFB_PID
  TW_STARTED_WM=$TW_WM_PID
  export DISPLAY=":$TW_XVFB_DISPLAY"
}

# The print server of the tests and of scripts/run: a CUPS server of its own (configuration,
# spool, logs and socket in the folder $1, default build/printserver; no network port, so a
# print server of the machine is not touched) with one PDF printer, "TarnwickPDF", as its
# default. Wine's programs find it through CUPS_SERVER; the PDFs of the jobs land in the
# folder $2 (default: "out" in the server's folder), exported as TW_PRINT_OUT. Run by root
# it is a server as the system's would be; run by anyone else it runs as that user, and the
# backend with it. Without cupsd the printing tests skip.
tw_start_print_server() {
  local d="${1:-$TW_BUILD/printserver}" out="${2:-}" f i
  [ -n "$out" ] || out="$d/out"
  if ! command -v cupsd >/dev/null; then
    tw_log "no print server (cupsd is missing): the printing tests skip"
    return 0
  fi
  rm -rf "$d"
  mkdir -p "$d/conf" "$d/spool" "$d/tmp" "$d/cache" "$d/state" "$d/log" "$d/bin/backend" "$out"
  for f in /usr/lib/cups/*; do [ "$(basename "$f")" = backend ] || ln -s "$f" "$d/bin/"; done
  cp "$TW_ROOT/scripts/print-backend" "$d/bin/backend/tarnpdf"
  # A backend only its owner may run is run as root by a root server; any other server
  # runs it as its own user.
  chmod 700 "$d/bin/backend/tarnpdf"
  local user=""
  if [ "$(id -u)" != 0 ]; then
    user="User $(id -un)
Group $(id -gn)
SystemGroup $(id -gn)"
  fi
  cat >"$d/conf/cupsd.conf" <<CONF
Listen $d/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$d/conf/cups-files.conf" <<CONF
ServerRoot $d/conf
RequestRoot $d/spool
TempDir $d/tmp
CacheDir $d/cache
StateDir $d/state
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
Printcap $d/printcap
ServerBin $d/bin
DataDir /usr/share/cups
$user
CONF
  cupsd -f -c "$d/conf/cupsd.conf" -s "$d/conf/cups-files.conf" >"$d/cupsd.log" 2>&1 </dev/null &
  TW_STARTED_CUPSD=$!
  for i in $(seq 1 100); do [ -S "$d/cups.sock" ] && break; sleep 0.1; done
  if ! CUPS_SERVER="$d/cups.sock" lpadmin -p TarnwickPDF -E -v "tarnpdf:$out" -m raw >>"$d/cupsd.log" 2>&1 ||
     ! CUPS_SERVER="$d/cups.sock" lpadmin -d TarnwickPDF >>"$d/cupsd.log" 2>&1; then
    tw_log "the print server did not take its printer (see $d/cupsd.log): the printing tests skip"
    return 0
  fi
  export CUPS_SERVER="$d/cups.sock" TW_PRINT_OUT="$out"
}
