#!/usr/bin/env bash
# F2 on the tag field with area databases of 10,000 and 100,000 areas, on a single station
# (network type 0) and on a network (type 2): the time to the drawn list, a typed letter that
# searches the whole list, and End.  Goals at 100,000 areas: the list drawn in under 0.3 s on
# a single station and in at most 0.2 s on a network, the search and End each under 10 ms;
# and the network's list against the single station's, side by side.
#   bench/area_pick_bench.sh [BUILD]   (default build/, built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/bench/area_pick_bench" ] || scripts/build.sh "$build" >/dev/null
for network in 0 2; do
  "$build/bench/area_pick_bench" "$network" 10000 100000
done | awk '
  NF == 3 { printf "%7d areas, network %d: %s\n", $1, $2, $3; next }
  { printf "%7d areas, network %d: list drawn %8.1f ms, search %6.2f ms, End %6.2f ms\n", $1, $2, $3, $4, $5
    if ($1 == 100000) {
      list[$2] = $3
      printf "        goals at 100000 (network %d): list %s, search %s, End %s\n", $2,
        ($3 < ($2 == 0 ? 300 : 200) ? "met" : "MISSED"), ($4 < 10 ? "met" : "MISSED"), ($5 < 10 ? "met" : "MISSED")
    } }
  END {
    if (list[0] > 0 && list[2] > 0) printf "list drawn at 100000, network 2 / network 0: %.2f\n", list[2] / list[0] }'
