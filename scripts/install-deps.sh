#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need, when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libisal-dev libncurses-dev zlib1g-dev libarchive-dev
  tmux rhash libarchive-zip-perl zip p7zip-full zstd xz-utils
  dpkg-dev lintian man-db locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The tests run the program under a UTF-8 locale and under one whose character set has no box
# characters: both must be there, as a user's machine has them.
for wanted in C.UTF-8:C.utf8 de_DE.ISO-8859-1:de_DE.iso88591; do
  name=${wanted%%:*}
  if ! locale -a 2>/dev/null | grep -qx "${wanted#*:}"; then
    echo "Generating the locale $name"
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo localedef -i "${name%%.*}" -f "${name#*.}" "$name"
  fi
done
