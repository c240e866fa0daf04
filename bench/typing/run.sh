#!/bin/bash
# The typing benchmark: the timings, then what a typed character asks of the Wine server.
# The count needs a server that traces every request (wineserver -d1): one of its own,
# for a prefix of its own beside the run's, started and ended here.
bin="$TW_BUILD/bin"
"$WINE_RUN" "$bin/TypingBench.exe" | tr -d '\r' || exit 1
. "$TW_ROOT/scripts/common.sh"
prefix="$TW_BUILD/$TW_PREFIX_NAME-count"
trace="$TW_BUILD/server-trace.log"
mkdir -p "$prefix"
if ! WINEPREFIX="$prefix" "$WINE_RUN" --server -p -d1 2>"$trace" </dev/null; then
  echo "# server requests: not counted (a server for $prefix already runs)"; exit 0
fi
[ -f "$prefix/.tw-ready" ] || { WINEPREFIX="$prefix" "$WINE_RUN" wineboot -i >/dev/null 2>&1 </dev/null; touch "$prefix/.tw-ready"; }
tw_prefix_fonts "$prefix" "$TW_BUILD/wineboot-count.log"
status=0
WINEPREFIX="$prefix" "$WINE_RUN" "$bin/TypingBench.exe" --count 20 "$(WINEPREFIX="$prefix" "$WINE_RUN" --winepath -w "$trace" 2>/dev/null | tr -d '\r')" |
  tr -d '\r' || status=1
WINEPREFIX="$prefix" "$WINE_RUN" --server -k  # tw-own-prefix: the server started above
[ -n "${TW_KEEP_TRACE:-}" ] || rm -f "$trace"
exit $status
