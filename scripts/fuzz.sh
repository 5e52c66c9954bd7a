#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time: scripts/fuzz.sh BUILD SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1; seconds=$2
shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if ((${#targets[@]} == 0)); then echo "no fuzz targets"; exit 0; fi
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus="$build/corpus/$name"; mkdir -p "$corpus"
  echo "-- $name for ${seconds}s"
  # Each target writes its seeds (fixtures built by code) into the corpus at start-up.
  # A crashing input is kept in the build folder, not in the source tree.
  VRHATCH_WRITE_SEEDS="$corpus" "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="$build/$name-" "$corpus" 2>"$build/$name.log" || { tail -n 40 "$build/$name.log"; exit 1; }
  grep -E '^#[0-9]+.*DONE' "$build/$name.log" | tail -n 1 || true
done
