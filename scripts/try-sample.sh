#!/usr/bin/env bash
# Builds vrhatch, writes a sample system into out/sample and hatches on it: once from the
# command line and once from a batch list, then shows the control files it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build >/dev/null
root=$PWD
sample=out/sample

rm -rf "$sample"
build/tools/make_sample_system "$sample"
cd "$sample"
# The sample folder is drive V:, and the suite's system directory is V:\SYSTEM.
export VRDRIVES="V=$PWD" VRSYS='V:\SYSTEM'
echo "VRDRIVES=$VRDRIVES VRSYS=$VRSYS"

hatch() {
  echo
  echo "\$ vrhatch $*"
  "$root/build/vrhatch" "$@" || echo "(exit code $?)"
}
hatch /F 'V:\FILES\FIDONEWS.TXT' /T FNEWS /D FidoNews volume 43 number 2 /NU
hatch '@V:\HATCH.LST'

for tic in TIC/*.TIC; do
  echo
  echo "== $sample/$tic"
  tr -d '\r' <"$tic"
done

# In a terminal, the interactive hatcher opens on the same sample system.
if [ -t 0 ] && [ -t 1 ]; then
  echo
  read -r -p "Press Enter for the interactive hatcher on the sample system (Esc leaves it) " _
  before=$(ls TIC)
  "$root/build/vrhatch" || echo "(exit code $?)"
  for tic in TIC/*.TIC; do
    grep -qx "$(basename "$tic")" <<<"$before" && continue
    echo
    echo "== $sample/$tic (interactive)"
    tr -d '\r' <"$tic"
  done
fi
