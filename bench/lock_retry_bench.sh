#!/usr/bin/env bash
# The processor time of the program while another station holds the area database locked:
# F2 on the tag field keeps retrying for SECONDS (default 30); the goal is under 1 percent of
# one core.
#   bench/lock_retry_bench.sh [BUILD] [SECONDS]   (default build/, built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/bench/lock_retry_bench" ] || scripts/build.sh "$build" >/dev/null
VRHATCH_BINARY=$(realpath "$build/vrhatch") "$build/bench/lock_retry_bench" "${2:-30}"
