#!/usr/bin/env bash
# Measures the hatcher against the tools a sysop would otherwise use, side by side in one run,
# and prints ratios:
#   - the CRC pass of one hatch of a file in the page cache against `cat FILE > /dev/null`, as
#     the median of paired runs (cat and the hatch alternating): at 2 GiB on two CPUs
#     (`taskset -c 0,1` on both; at most 1.1), at 2 GiB on every CPU (at most 0.7 with four or
#     more), at 64 MiB (at most 1.3); `crc32 FILE` (zlib's CRC) and `rhash --crc32 FILE` once
#     each for scale;
#   - hatches per second for a batch list of 1000 files of 4 KiB into a TIC directory that
#     already holds 1000 other files, the median of a few runs, with the flushes that put each
#     control file on the disk before it is reported and without them (fsync and fdatasync
#     made to do nothing by build/bench/flushes_skipped.so): the flushes' cost;
#   - a command-line hatch of a file of 4 KiB as a whole process (start, configuration, CRC,
#     control file, end) against `cp FILE /dev/null`, the median ratio of 201 alternating pairs
#     spawned by bench/process_bench (at most 1.3).
# Usage: bench/hatch_bench.sh [SIZE_MIB] [PAIRS]   (default 2048 and 7)
# VRHATCH_BINARY=path measures that program instead of building this tree's.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-2048}
pairs=${2:-7}
if [[ -z ${VRHATCH_BINARY:-} ]]; then
  scripts/install-deps.sh
  scripts/build.sh build >/dev/null
  VRHATCH_BINARY=$PWD/build/vrhatch
fi
binary=$(realpath "$VRHATCH_BINARY")
[ -x build/bench/process_bench ] && [ -f build/bench/flushes_skipped.so ] || scripts/build.sh build >/dev/null
process_bench=$PWD/build/bench/process_bench
flushes_skipped=$PWD/build/bench/flushes_skipped.so
work=out/bench
rm -rf "$work"
build/tools/make_sample_system "$work" >/dev/null
cd "$work"
export VRDRIVES="V=$PWD" VRSYS='V:\SYSTEM'

# Nanoseconds one run of the command takes.
elapsed_ns() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }

# Paired runs of cat and the hatch of FILE, the order alternating; prints the median hatch/cat
# ratio and the median times.  Any further words go before both commands (taskset).
paired() {
  local file=$1 label=$2 t_cat t_hatch ratios="" cats="" hatches=""
  shift 2
  for ((i = 0; i < pairs; i++)); do
    if ((i % 2)); then
      t_hatch=$(elapsed_ns "$@" "$binary" /F "V:\\$file" /T BENCH /D benchmark)
      t_cat=$(elapsed_ns "$@" cat "$file")
    else
      t_cat=$(elapsed_ns "$@" cat "$file")
      t_hatch=$(elapsed_ns "$@" "$binary" /F "V:\\$file" /T BENCH /D benchmark)
    fi
    rm -f TIC/VR*.TIC
    ratios+="$(awk -v a="$t_hatch" -v b="$t_cat" 'BEGIN { print a / b }')"$'\n'
    cats+="$t_cat"$'\n'
    hatches+="$t_hatch"$'\n'
  done
  printf '%-34s hatch/cat = %.2f   (cat %s s, hatch %s s; median of %d pairs)\n' "$label" \
    "$(median <<<"${ratios%$'\n'}")" "$(seconds "$(median <<<"${cats%$'\n'}")")" \
    "$(seconds "$(median <<<"${hatches%$'\n'}")")" "$pairs"
}

check_crc() {
  "$binary" /F "V:\\$1" /T BENCH /D benchmark >/dev/null
  local written expected
  written=$(tr -d '\r' <TIC/VR*.TIC | sed -n 's/^Crc //p')
  expected=$(crc32 "$1" | tr a-f A-F)
  rm -f TIC/VR*.TIC
  echo "CRC written $written, crc32 says $expected"
}

echo "== CRC pass in the page cache ($(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg))"
head -c "$((size_mib << 20))" /dev/urandom >BIG.BIN
head -c "$((64 << 20))" /dev/urandom >MID.BIN
cat BIG.BIN MID.BIN >/dev/null
paired BIG.BIN "${size_mib} MiB on CPUs 0 and 1" taskset -c 0,1
paired BIG.BIN "${size_mib} MiB on every CPU"
paired MID.BIN "64 MiB on every CPU"
check_crc BIG.BIN
t_crc32=$(elapsed_ns crc32 BIG.BIN)
t_rhash=$(elapsed_ns rhash --crc32 BIG.BIN)
echo "crc32 FILE $(seconds "$t_crc32") s, rhash --crc32 FILE $(seconds "$t_rhash") s (once each, every CPU)"
rm -f BIG.BIN MID.BIN

echo
echo "== batch list of 1000 files of 4 KiB into a TIC directory holding 1000 other files"
mkdir -p MANY
for i in $(seq -w 1 1000); do : >"TIC/OLD$i.TIC"; done
head -c 4096 /dev/urandom >MANY/SEED
: >MANY.LST
for i in $(seq -w 1 1000); do
  { printf 'file %s\n' "$i"; head -c 4086 MANY/SEED; } >"MANY/F$i.DAT"
  printf 'V:\\MANY\\F%s.DAT BENCH file %s of the batch\r\n' "$i" "$i" >>MANY.LST
done
# Hatches per second of 5 runs each, with the flushes and without, the two alternating.
rates_flushed="" rates_skipped=""
for ((i = 0; i < 5; i++)); do
  rm -f TIC/VR*.TIC
  t=$(elapsed_ns "$binary" '@V:\MANY.LST')
  rates_flushed+="$(awk -v ns="$t" 'BEGIN { print 1000 / (ns / 1e9) }')"$'\n'
  written=$(ls TIC/VR*.TIC | wc -l)
  rm -f TIC/VR*.TIC
  t=$(elapsed_ns env LD_PRELOAD="$flushes_skipped" "$binary" '@V:\MANY.LST')
  rates_skipped+="$(awk -v ns="$t" 'BEGIN { print 1000 / (ns / 1e9) }')"$'\n'
done
printf '1000 hatches (%d control files): %.0f hatches per second with the flushes, %.0f without (median of 5 runs each)\n' \
  "$written" "$(median <<<"${rates_flushed%$'\n'}")" "$(median <<<"${rates_skipped%$'\n'}")"

echo
echo "== a command-line hatch of a small file as a whole process"
rm -f TIC/*.TIC
head -c 4096 /dev/urandom >SMALL.BIN
read -r t_hatch t_cp ratio < <("$process_bench" 201 "$binary" /F 'V:\SMALL.BIN' /T BENCH /D benchmark \
  -- cp SMALL.BIN /dev/null)
awk -v h="$t_hatch" -v c="$t_cp" -v r="$ratio" 'BEGIN {
  printf "hatch of 4 KiB / cp to /dev/null = %.2f of at most 1.3: %s   (hatch %.2f ms, cp %.2f ms; medians of 201 pairs)\n",
    r, (r <= 1.3 ? "met" : "MISSED"), h / 1000, c / 1000 }'
rm -f TIC/*.TIC SMALL.BIN
