#!/bin/bash
# Needs a display for the editor's windows: bench/run provides the Wine server; an
# Xvfb of its own is started here when there is none.
. "$TW_ROOT/scripts/common.sh"
started=""
if [ -z "$DISPLAY" ]; then tw_start_xvfb; started=1; fi
"$WINE_RUN" "$TW_BUILD/bin/DocumentBench.exe" "$@"
rc=$?
[ -n "$started" ] && tw_stop_xvfb
exit $rc
