#!/usr/bin/env bash
# The engine's read speed: open an area database, walk key 1 reading every record, close;
# for 10,000 and 100,000 areas.  Prints the best time of each, the time per entry, and how the
# time grows (linear growth: about 10 for ten times the areas).  The target is at most 3
# microseconds per entry at 100,000 areas.  Then 100,000 areas as a station of network type 2
# (a read lock around every step): at most 5 microseconds per entry.
#   bench/engine_bench.sh [BUILD]   (default build/, built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/bench/engine_bench" ] || scripts/build.sh "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  "$build/bench/engine_bench" "$work" 0 10000 100000 | sed 's/^/0 /'
  "$build/bench/engine_bench" "$work" 2 100000 | sed 's/^/2 /'
} | awk '
  { type[NR] = $1; areas[NR] = $2; total[NR] = $3; per[NR] = $4
    printf "network type %d, %7d areas: %9.0f us in all, %6.3f us per entry\n", $1, $2, $3, $4 }
  END {
    printf "time ratio 100000/10000: %.2f (10 is linear), per-entry ratio: %.2f\n", total[2] / total[1], per[2] / per[1]
    printf "per entry at 100000 areas: %.3f us of at most 3 us: %s\n", per[2], (per[2] <= 3 ? "met" : "MISSED")
    printf "network type 2 / type 0 per entry: %.2f; %.3f us of at most 5 us: %s\n", per[3] / per[2], per[3], (per[3] <= 5 ? "met" : "MISSED")
  }'
