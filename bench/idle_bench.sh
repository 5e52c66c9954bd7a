#!/usr/bin/env bash
# An interactive run left idle in tmux: the processor time it takes and the bytes each clock
# update sends to the terminal.
#
#   bench/idle_bench.sh [BUILD_FOLDER] [SECONDS]      (defaults: build, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
binary=$(realpath "$build/vrhatch")
maker=$(realpath "$build/tools/make_sample_system")
command -v tmux >/dev/null || { echo "idle_bench: tmux is not installed" >&2; exit 1; }

work=$(mktemp -d)
socket="vrhatch-bench-$$"
tmux_() { TMUX= tmux -L "$socket" "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

"$maker" "$work/sample" >/dev/null
: >"$work/output"
# The pane waits for Enter before it starts the program, so that everything the program
# sends is in the pipe from its first byte on.
tmux_ -f /dev/null new-session -d -x 80 -y 25 \
  "read go; cd '$work/sample' && VRDRIVES='V=$work/sample' VRSYS='V:\\SYSTEM' KVNODEID=1 exec '$binary'"
tmux_ pipe-pane -o "cat >>'$work/output'"
tmux_ send-keys Enter
for _ in $(seq 50); do
  tmux_ capture-pane -p | grep -q 'F1 Help' && break
  sleep 0.1
done
pid=$(tmux_ display-message -p '#{pane_pid}')
[ "$(cat /proc/"$pid"/comm)" = vrhatch ] || { echo "idle_bench: the program did not start" >&2; exit 1; }
sleep 1.5  # the screen is drawn and the first clock is up

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
screen_bytes=$(stat -c %s "$work/output")
cpu0=$(cpu_ticks); bytes0=$screen_bytes; second0=$(date +%s)
sleep "$seconds"
cpu1=$(cpu_ticks); bytes1=$(stat -c %s "$work/output"); second1=$(date +%s)

tmux_ send-keys Escape
updates=$((second1 - second0))
awk -v cpu=$((cpu1 - cpu0)) -v hz="$ticks_per_second" -v secs="$seconds" \
    -v bytes=$((bytes1 - bytes0)) -v updates="$updates" -v screen="$screen_bytes" 'BEGIN {
  cpu_seconds = cpu / hz
  printf "idle for %d s: %.2f CPU seconds, %.2f%% of one core\n", secs, cpu_seconds, 100 * cpu_seconds / secs
  printf "before the idle span (first screen and clocks): %d bytes\n", screen
  printf "clock updates: %d, %d bytes in all, %.1f bytes per update\n", updates, bytes, updates ? bytes / updates : 0
}'
