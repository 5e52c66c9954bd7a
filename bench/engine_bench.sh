#!/usr/bin/env bash
# The engine's read speed, side by side in one run, as ratios against their comparisons:
#   - a walk of key 1 reading every record (open, walk, close) of 10,000 and 100,000 areas on a
#     single station: at most 3 microseconds per entry at 100,000, linear growth;
#   - the same 100,000 areas as a station of network type 2 in runs (the pick list's way):
#     at most 2 microseconds per entry and at most 1.6 times the single station's; the walk
#     one step at a time under its own read lock beside it for scale;
#   - the lister (tools/fileblock_list) on 100,000 areas with --network 2 against --network 0:
#     at most 1.6, the median of 21 alternating pairs;
#   - a writer of the suite that tries for its exclusive lock every 20 ms beside two stations
#     walking 3,000 areas back to back: the share of its tries that get the lock beside walkers
#     in runs, at least that beside walkers one step at a time.
#   bench/engine_bench.sh [BUILD] [SECONDS]   (default build/, built when missing; 5 s a writer)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-5}
[ -x "$build/bench/engine_bench" ] && [ -x "$build/bench/process_bench" ] && [ -x "$build/tools/fileblock_list" ] ||
  scripts/build.sh "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  "$build/bench/engine_bench" "$work" 0 runs 10000 100000 | sed 's/^/0 runs /'
  "$build/bench/engine_bench" "$work" 2 runs 100000 | sed 's/^/2 runs /'
  "$build/bench/engine_bench" "$work" 2 steps 100000 | sed 's/^/2 steps /'
} | awk '
  { type[NR] = $1; way[NR] = $2; areas[NR] = $3; total[NR] = $4; per[NR] = $5
    printf "network type %d in %-5s %7d areas: %9.0f us in all, %6.3f us per entry\n", $1, $2, $3, $4, $5 }
  END {
    printf "time ratio 100000/10000: %.2f (10 is linear), per-entry ratio: %.2f\n", total[2] / total[1], per[2] / per[1]
    printf "per entry at 100000 areas, single station: %.3f us of at most 3 us: %s\n", per[2], (per[2] <= 3 ? "met" : "MISSED")
    printf "type 2 in runs / single station: %.2f of at most 1.6: %s; %.3f us per entry of at most 2 us: %s\n",
      per[3] / per[2], (per[3] / per[2] <= 1.6 ? "met" : "MISSED"), per[3], (per[3] <= 2 ? "met" : "MISSED")
    printf "type 2 one step at a time / single station: %.2f (%.3f us per entry)\n", per[4] / per[2], per[4]
  }'

# The lister, both ways alternating (bench/process_bench, 21 pairs): a copy of the database
# that a station of the network has used (its dialog file holds the change sets) for
# --network 2, one without a dialog file for --network 0.  A read-only station cannot clear its
# change set: it reads the headers again once, at its first run.
"$build/bench/engine_bench" "$work" 0 runs 100000 >/dev/null
cp "$work/AREAS100000.DAT" "$work/SHARED.DAT"
cp "$work/AREAS100000.IX" "$work/SHARED.IX"
"$build/bench/engine_bench" walk "$work/SHARED.DAT" runs 0 >/dev/null
lister=$build/tools/fileblock_list
read -r network single ratio < <("$build/bench/process_bench" 21 "$lister" --network 2 "$work/SHARED.DAT" \
  -- "$lister" "$work/AREAS100000.DAT")
awk -v s="$single" -v n="$network" -v r="$ratio" 'BEGIN {
  printf "lister on 100000 areas: --network 0 %.1f ms, --network 2 %.1f ms, ratio %.2f of at most 1.6: %s\n",
    s / 1000, n / 1000, r, (r <= 1.6 ? "met" : "MISSED") }'

# A polling writer beside two walkers of each way.
"$build/bench/engine_bench" "$work" 0 runs 3000 >/dev/null
writer_share() {
  local way=$1 out
  out=$(
    "$build/bench/engine_bench" walk "$work/AREAS3000.DAT" "$way" $((seconds + 2)) >/dev/null &
    "$build/bench/engine_bench" walk "$work/AREAS3000.DAT" "$way" $((seconds + 2)) >/dev/null &
    sleep 0.5
    "$build/tools/writer_station" "$work/AREAS3000" 2 poll "$seconds" 3000 | tail -1
    wait
  )
  awk -v way="$way" '{ printf "%s %d %d\n", way, $2, $4 }' <<<"$out"
}
{ writer_share steps; writer_share runs; } | awk '
  { tries[$1] = $2; got[$1] = $3; share[$1] = $3 / $2
    printf "polling writer beside two walkers in %-5s: the lock in %d of %d tries (%.0f %%)\n", $1, $3, $2, 100 * $3 / $2 }
  END {
    printf "writer share beside runs / beside steps: %.2f of at least 1: %s\n", share["runs"] / share["steps"],
      (share["runs"] >= share["steps"] ? "met" : "MISSED") }'
