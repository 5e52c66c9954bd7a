#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build: scripts/fuzz.sh BUILD SECONDS
# Each target first replays its corpus kept in the repository (fuzz/corpus/<target>); then all
# targets run side by side for SECONDS of wall time, each on a working corpus in the build
# folder that starts from its seeds and the kept corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1; seconds=$2
shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if ((${#targets[@]} == 0)); then echo "no fuzz targets"; exit 0; fi
options=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=0)

# Shows the end of a target's log.
show() { echo "-- $1 failed (log $2):"; tail -n 40 "$2"; }

for target in "${targets[@]}"; do
  name=$(basename "$target")
  kept="fuzz/corpus/$name"
  [ -d "$kept" ] || continue
  log="$build/$name.replay.log"
  "$target" -runs=0 "${options[@]}" -artifact_prefix="$build/$name-" "$kept" 2>"$log" || { show "$name's replay" "$log"; exit 1; }
  echo "-- $name replayed $(find "$kept" -type f | wc -l) inputs"
done

pids=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus="$build/corpus/$name"; mkdir -p "$corpus"
  kept=(); [ -d "fuzz/corpus/$name" ] && kept=("fuzz/corpus/$name")
  # Each target writes its seeds (fixtures built by code) into the working corpus at
  # start-up; new inputs go there too. A crashing input is kept in the build folder.
  VRHATCH_WRITE_SEEDS="$corpus" "$target" -max_total_time="$seconds" "${options[@]}" \
    -artifact_prefix="$build/$name-" "$corpus" "${kept[@]}" 2>"$build/$name.log" &
  pids+=($!)
done
echo "-- ${#targets[@]} targets side by side for ${seconds}s"
failed=()
for i in "${!targets[@]}"; do wait "${pids[$i]}" || failed+=("${targets[$i]}"); done
for target in "${targets[@]}"; do
  name=$(basename "$target")
  echo "-- $name: $(grep -E '^#[0-9]+.*DONE' "$build/$name.log" | tail -n 1 || true)"
done
for target in "${failed[@]}"; do show "$(basename "$target")" "$build/$(basename "$target").log"; done
((${#failed[@]} == 0))
