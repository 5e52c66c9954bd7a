#!/usr/bin/env bash
# A station waiting 30 s for a lock another station holds: its share of a core, which must
# stay under 1 % (the pauses between lock attempts sleep).
#   bench/lock_wait_bench.sh [BUILD] [SECONDS]   (default build/ and 30 s)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-30}
[ -x "$build/bench/lock_wait_bench" ] || scripts/build.sh "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/lock_wait_bench" "$work" "$seconds" | awk '
  { print; share = $(NF - 3); seen = 1 }
  END { printf "under 1 %% of a core: %s\n", (seen && share < 1 ? "met" : "MISSED") }'
