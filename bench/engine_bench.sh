#!/usr/bin/env bash
# The engine's read speed: open an area database, walk key 1 reading every record, close;
# for 10,000 and 100,000 areas.  Prints the best time of each, the time per entry, and how the
# time grows (linear growth: about 10 for ten times the areas).  The target is at most 3
# microseconds per entry at 100,000 areas.
#   bench/engine_bench.sh [BUILD]   (default build/, built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/bench/engine_bench" ] || scripts/build.sh "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/engine_bench" "$work" 10000 100000 | awk '
  { areas[NR] = $1; total[NR] = $2; per[NR] = $3
    printf "%7d areas: %9.0f us in all, %6.3f us per entry\n", $1, $2, $3 }
  END {
    printf "time ratio 100000/10000: %.2f (10 is linear), per-entry ratio: %.2f\n", total[2] / total[1], per[2] / per[1]
    printf "per entry at 100000 areas: %.3f us of at most 3 us: %s\n", per[2], (per[2] <= 3 ? "met" : "MISSED")
  }'
