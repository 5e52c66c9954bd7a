#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need, when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang pkg-config
  libgtest-dev libgmock-dev
  libisal-dev libncurses-dev zlib1g-dev libarchive-dev
  tmux rhash libarchive-zip-perl zip p7zip-full zstd xz-utils
  dpkg-dev lintian man-db locales
)
sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
updated=""
install_missing() {  # install_missing PACKAGE...
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  [ -n "$updated" ] || { $sudo apt-get update -qq; updated=yes; }
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
install_missing "${packages[@]}"

# The sanitizer and fuzzer runtime of the clang that is installed: a release that packages
# it apart names it by clang's major version; one that does not has it with clang already.
runtime=libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev
if ! dpkg-query -W -f='${Status}' "$runtime" 2>/dev/null | grep -q 'install ok installed'; then
  [ -n "$updated" ] || { $sudo apt-get update -qq; updated=yes; }
  if apt-cache show "$runtime" >/dev/null 2>&1; then install_missing "$runtime"; fi
fi

# The tests run the program under a UTF-8 locale and under one whose character set has no box
# characters: both must be there, as a user's machine has them.
for wanted in C.UTF-8:C.utf8 de_DE.ISO-8859-1:de_DE.iso88591; do
  name=${wanted%%:*}
  if ! locale -a 2>/dev/null | grep -qx "${wanted#*:}"; then
    echo "Generating the locale $name"
    $sudo localedef -i "${name%%.*}" -f "${name#*.}" "$name"
  fi
done
