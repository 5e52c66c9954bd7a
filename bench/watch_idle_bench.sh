#!/usr/bin/env bash
# A watcher of an empty folder left idle: the processor time it takes (goal: well under 1
# percent of one core, next to nothing) and how often it woke up, then the time it takes to
# hatch a burst of files dropped into the folder.
#
#   bench/watch_idle_bench.sh [BUILD_FOLDER] [SECONDS] [FILES]      (defaults: build, 60, 100)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-60}
files=${3:-100}
binary=$(realpath "$build/vrhatch")
maker=$(realpath "$build/tools/make_sample_system")

work=$(mktemp -d)
pid=
cleanup() { [ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

"$maker" "$work/sample" >/dev/null
mkdir "$work/sample/IN"
cd "$work/sample"
VRDRIVES="V=$work/sample" VRSYS='V:\SYSTEM' "$binary" /W 'V:\IN' /T BENCH /D bench >"$work/output" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q '^Watching' "$work/output" && break; sleep 0.1; done
grep -q '^Watching' "$work/output" || { echo "watch_idle_bench: the watcher did not start" >&2; cat "$work/output" >&2; exit 1; }

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
wakeups() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n }' "/proc/$pid/status"; }
cpu0=$(cpu_ticks); wake0=$(wakeups)
sleep "$seconds"
cpu1=$(cpu_ticks); wake1=$(wakeups)
awk -v cpu=$((cpu1 - cpu0)) -v hz="$ticks_per_second" -v secs="$seconds" -v wakes=$((wake1 - wake0)) 'BEGIN {
  cpu_seconds = cpu / hz
  printf "idle for %d s: %.2f CPU seconds, %.3f%% of one core, %d wake-ups\n", secs, cpu_seconds, 100 * cpu_seconds / secs, wakes
}'

# A burst: the files are whole once they stood 2 s; the rest is the hatching.
start=$(date +%s.%N)
for i in $(seq "$files"); do head -c 4096 /dev/urandom >"$work/sample/IN/F$i.BIN"; done
until [ "$(grep -c ' hatched to BENCH' "$work/output")" -ge "$files" ]; do sleep 0.05; done
end=$(date +%s.%N)
awk -v files="$files" -v start="$start" -v end="$end" 'BEGIN {
  printf "%d files dropped in: all hatched after %.2f s (2 s of it the wait until each is whole)\n", files, end - start
}'
kill -TERM "$pid"
wait "$pid" && status=0 || status=$?
pid=
echo "ended by SIGTERM with exit code $status"
