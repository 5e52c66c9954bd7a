#!/usr/bin/env bash
# Builds and runs every test: the normal build, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets side by side for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

echo "== tests"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVRHATCH_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

echo "== Debian package"
package=$(scripts/package.sh)
scripts/check-package.sh "$package" build-package

if [ "${VRHATCH_CROSS_HOST:-0}" = 1 ]; then
  echo "== nodes on two hosts (NFS, SMB)"
  scripts/cross-host-check.sh
fi

echo "== fuzz targets"
scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVRHATCH_FUZZ=ON
scripts/fuzz.sh build-fuzz "${VRHATCH_FUZZ_SECONDS:-160}"
