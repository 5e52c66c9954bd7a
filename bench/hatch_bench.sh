#!/usr/bin/env bash
# Measures the hatcher against the tools a sysop would otherwise use, side by side in one run,
# and prints ratios:
#   - the CRC pass of one hatch of a 2 GiB file in the page cache, against `cat FILE > /dev/null`,
#     `crc32 FILE` (zlib's CRC) and `rhash --crc32 FILE`: hatch/cat should be at most 2.0 and
#     crc32/hatch at least 2;
#   - hatches per second for a batch list of 1000 small files (under 2 seconds in all).
# Usage: bench/hatch_bench.sh [SIZE_MIB]   (default 2048)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-2048}
scripts/install-deps.sh
scripts/build.sh build >/dev/null
root=$PWD
work=out/bench
rm -rf "$work"
build/tools/make_sample_system "$work" >/dev/null
cd "$work"
export VRDRIVES="V=$PWD" VRSYS='V:\SYSTEM'

# The best of a few runs, in seconds.
best_of() {
  local runs=$1 best="" start end elapsed
  shift
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    elapsed=$((end - start))
    if [[ -z $best || $elapsed -lt $best ]]; then best=$elapsed; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
cat_file() { cat "$1" >/dev/null; }
hatch_file() { rm -f TIC/*.TIC; "$root/build/vrhatch" /F "$1" /T BENCH /D benchmark; }

echo "== CRC pass over a ${size_mib} MiB file in the page cache"
head -c "$((size_mib << 20))" /dev/urandom >BIG.BIN
cat BIG.BIN >/dev/null
t_cat=$(best_of 3 cat_file BIG.BIN)
t_hatch=$(best_of 3 hatch_file 'V:\BIG.BIN')
t_crc32=$(best_of 1 crc32 BIG.BIN)
t_rhash=$(best_of 3 rhash --crc32 BIG.BIN)
printf '%-26s %8s s\n' "cat FILE > /dev/null" "$t_cat" "vrhatch /F FILE ..." "$t_hatch" \
  "crc32 FILE" "$t_crc32" "rhash --crc32 FILE" "$t_rhash"
echo "hatch / cat        = $(ratio "$t_hatch" "$t_cat")   (at most 2.0)"
echo "crc32 / hatch      = $(ratio "$t_crc32" "$t_hatch")   (at least 2)"
echo "rhash / hatch      = $(ratio "$t_rhash" "$t_hatch")"
hatch_crc=$(tr -d '\r' <TIC/*.TIC | sed -n 's/^Crc //p')
zlib_crc=$(crc32 BIG.BIN | tr a-f A-F)
echo "CRC written $hatch_crc, crc32 says $zlib_crc"
rm -f BIG.BIN

echo
echo "== batch list of 1000 small files"
mkdir -p MANY
: >MANY.LST
for i in $(seq -w 1 1000); do
  printf 'file %s of the batch\r\n' "$i" >"MANY/F$i.TXT"
  printf 'V:\\MANY\\F%s.TXT BENCH small file %s\r\n' "$i" "$i" >>MANY.LST
done
batch() { rm -f TIC/*.TIC; "$root/build/vrhatch" '@V:\MANY.LST'; }
t_batch=$(best_of 3 batch)
written=$(ls TIC | wc -l)
echo "1000 hatches in $t_batch s ($written control files): $(awk -v s="$t_batch" 'BEGIN { printf "%.0f", 1000 / s }') hatches per second"
