#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh FOLDER [cmake options...]
# A new folder gets Ninja; one configured before keeps the generator it was made with.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$1; shift
generator=()
[ -f "$folder/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$folder" "${generator[@]}" "$@" >/dev/null
cmake --build "$folder" -j"$(nproc)"
