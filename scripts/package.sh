#!/usr/bin/env bash
# Builds the program for /usr with Debian's hardening flags and writes the Debian package
# out/vrhatch_<version>_<arch>.deb; prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
folder=build-package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
rm -rf "$folder/_CPack_Packages" "$folder"/vrhatch_*.deb
scripts/build.sh "$folder" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVRHATCH_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
(cd "$folder" && cpack -G DEB >/dev/null)
package=$(ls "$folder"/vrhatch_*.deb)
mkdir -p out
cp "$package" out/
echo "out/$(basename "$package")"
