#!/bin/sh
# bench/run's entry for the regular-expression benchmark.
exec "$(dirname "$0")/run-twjre-bench.sh" "${TW_BUILD:-$(cd "$(dirname "$0")/../.." && pwd)/build}"
