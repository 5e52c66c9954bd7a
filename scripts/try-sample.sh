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

# When standard input and output are terminals, the interactive hatcher will open here on
# the same sample system once it is part of the program.
