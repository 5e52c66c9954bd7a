#!/usr/bin/env bash
# The long fuzz run: scripts/fuzz-long.sh BUILD [SCALE [MAX_SECONDS]]
# Runs every target of a fuzz build side by side to its budget of executions (times SCALE, 1 by
# default; each stops after MAX_SECONDS at the latest, none by default), with its temporaries
# and working corpus on /dev/shm; merges each working corpus back into fuzz/corpus/<target>
# (the two database targets' inputs up to 16 KB only) and prints a table per target:
# executions, executions per second, coverage half-way and at the end, the kept corpus, peak
# memory and findings.  A finding's input is left in the run's folder, which it names.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1; scale=${2:-1}; max_seconds=${3:-0}
shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if ((${#targets[@]} == 0)); then echo "no fuzz targets"; exit 1; fi

# Executions per target; a target not named here gets 2 M.
declare -A budget=(
  [key_decoder_fuzz]=30000000 [watch_state_fuzz]=20000000 [program_words_fuzz]=20000000
  [fileblock_fuzz]=10000000 [area_database_fuzz]=10000000 [help_file_fuzz]=10000000
  [help_source_fuzz]=10000000 [list_reader_fuzz]=5000000 [dos_names_fuzz]=5000000
  [tic_folder_fuzz]=3000000 [config_fuzz]=2000000 [archive_description_fuzz]=2000000
  [watch_events_fuzz]=1000000
)
capped_corpus=(fileblock_fuzz area_database_fuzz)
capped_size=16384

run=$(mktemp -d /dev/shm/vrhatch-fuzz-long.XXXXXX)
echo "-- the run's folder: $run"
pids=()
started=$(date +%s)
for target in "${targets[@]}"; do
  name=$(basename "$target")
  runs=$(awk -v b="${budget[$name]:-2000000}" -v s="$scale" 'BEGIN { printf "%d", b * s }')
  mkdir -p "$run/$name/corpus" "$run/$name/tmp"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$run/$name/corpus/"
  echo "$runs" > "$run/$name/budget"
  binary=$(realpath "$target")
  (
    cd "$run/$name"
    start=$(date +%s)
    TMPDIR="$run/$name/tmp" VRHATCH_WRITE_SEEDS=corpus "$binary" -runs="$runs" -max_total_time="$max_seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$run/$name/finding-" corpus \
      >log 2>&1 || true
    echo $(($(date +%s) - start)) > seconds
  ) &
  pids+=($!)
done
echo "-- ${#targets[@]} targets side by side (scale $scale, at most ${max_seconds}s each; 0: no limit)"
for pid in "${pids[@]}"; do wait "$pid"; done
echo "-- done after $(($(date +%s) - started))s; merging the corpora back"

for target in "${targets[@]}"; do
  name=$(basename "$target")
  source="$run/$name/corpus"
  if [[ " ${capped_corpus[*]} " == *" $name "* ]]; then
    mkdir -p "$run/$name/small"
    find "$source" -type f -size -"$((capped_size + 1))"c -exec cp {} "$run/$name/small/" \;
    source="$run/$name/small"
  fi
  mkdir -p "fuzz/corpus/$name"
  TMPDIR="$run/$name/tmp" "$target" -merge=1 -timeout=10 -rss_limit_mb=2048 "fuzz/corpus/$name" "$source" \
    >"$run/$name/merge.log" 2>&1 || { echo "-- $name: the merge failed, see $run/$name/merge.log"; }
done

# The coverage of the last status line at or below a number of executions.
coverage_at() { awk -v limit="$2" '/^#[0-9]+/ { n = substr($1, 2) + 0; if (n <= limit) for (i = 1; i <= NF; i++) if ($i == "cov:") c = $(i + 1) } END { print c + 0 }' "$1"; }

echo
echo "| Target | Budget | Executions | Per second | Coverage half-way | Coverage at the end | Kept corpus | Peak memory | Findings |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---|"
for target in "${targets[@]}"; do
  name=$(basename "$target")
  log="$run/$name/log"
  executions=$(awk '/stat::number_of_executed_units:/ { print $2 }' "$log" | tail -n 1)
  [ -n "$executions" ] || executions=$(awk '/^#[0-9]+/ { n = substr($1, 2) } END { print n + 0 }' "$log")
  seconds=$(cat "$run/$name/seconds"); ((seconds > 0)) || seconds=1
  peak=$(awk '/stat::peak_rss_mb:/ { print $2 }' "$log" | tail -n 1)
  files=$(find "fuzz/corpus/$name" -type f | wc -l)
  bytes=$(find "fuzz/corpus/$name" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  findings=("$run/$name"/finding-*)
  found="none"
  ((${#findings[@]} == 0)) || found="${#findings[@]}: $(basename "${findings[0]}" | cut -d- -f2)"
  printf '| %s | %s | %s | %s | %s | %s | %s files, %s KB | %s MB | %s |\n' "$name" "$(cat "$run/$name/budget")" "$executions" \
    "$((executions / seconds))" "$(coverage_at "$log" $((executions / 2)))" "$(coverage_at "$log" "$executions")" \
    "$files" "$((bytes / 1024))" "${peak:-?}" "$found"
done
echo
echo "-- logs and findings: $run (BUILD/fuzz/<target> FINDING runs one again)"
