#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh wrote: its contents and dependencies,
# lintian's verdict (no error), and, as root on a machine without vrhatch installed, the
# package installed with apt-get and used as a sysop would (from another folder: --version,
# a hatch on the sample system, F1 finding the help, systemd taking the watch unit, the
# manual page), then removed with nothing of it left behind.  Prints "N passed, M failed".
#   scripts/check-package.sh out/vrhatch_<version>_<arch>.deb BUILD_FOLDER
set -uo pipefail
cd "$(dirname "$0")/.."
package=$(realpath "$1")
tools=$(realpath "$2")/tools
passed=0 failed=0
check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok   $what"
  else failed=$((failed + 1)); echo "FAIL $what"; fi
}

version=$(dpkg-deb -f "$package" Version)
arch=$(dpkg-deb -f "$package" Architecture)
check "file name is vrhatch_<version>_<arch>.deb" \
  test "$(basename "$package")" = "vrhatch_${version}_$(dpkg --print-architecture).deb" -a "$arch" = "$(dpkg --print-architecture)"
check "version is the build's ($version)" grep -q "project(vrhatch VERSION $version " CMakeLists.txt
check "the changelog's newest entry is this version" \
  test "$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)" = "$version"

contents=$(dpkg-deb -c "$package" | awk '{print $6}' | sed 's|^\./|/|')
for file in /usr/bin/vrhatch /usr/share/vrhatch/VRHATCH.HLP /usr/share/man/man1/vrhatch.1.gz \
            /usr/share/doc/vrhatch/copyright /usr/share/doc/vrhatch/changelog.gz \
            /usr/lib/systemd/system/vrhatch-watch@.service /usr/share/doc/vrhatch/watch-example.conf; do
  check "holds $file" grep -qx "$file" <<<"$contents"
done
check "holds nothing outside /usr" bash -c '! grep -v -e "^/usr/" -e "^/$" <<<"$1" | grep -q .' _ "$contents"
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libtinfo6 libisal2 libarchive13; do
  check "depends on $library (computed: $depends)" grep -q "$library" <<<"$depends"
done

lintian_output=$(lintian --fail-on error "$package" 2>&1)
lintian_status=$?
grep -v 'running with root privileges' <<<"$lintian_output"
check "lintian reports no error" test "$lintian_status" -eq 0

installed_check() {
  local work
  work=$(mktemp -d)
  trap 'tmux kill-session -t vrhatch-package 2>/dev/null; rm -rf "$work"' RETURN
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >/dev/null 2>&1
  check "apt-get install of the package" bash -c 'dpkg-query -W -f="\${Status}" vrhatch | grep -q "ok installed"'
  local files
  files=$(dpkg -L vrhatch | while read -r f; do [ -f "$f" ] && echo "$f"; done)

  cd "$work"
  check "vrhatch --version from another folder" bash -c 'vrhatch --version | grep -q "Vantrel TIC Hatcher"'
  "$tools/make_sample_system" sample >/dev/null
  # The settings file of a fresh machine, taken away again; one the machine has stays.
  if [ ! -e /etc/vrhatch/vrhatch.conf ]; then
    check "without VRSYS it names the setting and makes no folder beside the program" bash -c \
      'env -u VRSYS -u VRDRIVES vrhatch /F X.ZIP /T FNEWS /D text >out.txt; status=$?
       [ "$status" -eq 3 ] && [ ! -e /usr/bin/SYSTEM ] &&
       grep -qx "VRSYS is not set: set it in /etc/vrhatch/vrhatch.conf or the environment (the suite.s system folder)" out.txt'
    local made_folder=""
    [ -d /etc/vrhatch ] || { mkdir /etc/vrhatch && made_folder=yes; }
    printf '%s\n' "VRDRIVES=V=$work/sample" "VRSYS='V:\SYSTEM'" >/etc/vrhatch/vrhatch.conf
    check "a hatch with its settings in /etc/vrhatch/vrhatch.conf" bash -c \
      'env -u VRSYS -u VRDRIVES vrhatch /F "V:\\FILES\\FIDONEWS.TXT" /T FNEWS /D FidoNews | grep -q "hatched to FNEWS"'
    rm -f /etc/vrhatch/vrhatch.conf sample/TIC/*.TIC
    [ -z "$made_folder" ] || rmdir /etc/vrhatch
  fi
  export VRDRIVES="V=$work/sample" VRSYS='V:\SYSTEM'
  check "a command-line hatch on the sample system" bash -c \
    'vrhatch /F "V:\\FILES\\FIDONEWS.TXT" /T FNEWS /D FidoNews | grep -q "hatched to FNEWS" &&
     grep -q "^Area FNEWS" sample/TIC/*.TIC'
  tmux new-session -d -s vrhatch-package -x 80 -y 25 \
    "env VRDRIVES='$VRDRIVES' VRSYS='$VRSYS' TERM=xterm vrhatch"
  local screen="" i
  for i in $(seq 50); do
    screen=$(tmux capture-pane -p -t vrhatch-package 2>/dev/null)
    grep -q "F1 Help" <<<"$screen" && break; sleep 0.1
  done
  tmux send-keys -t vrhatch-package F1
  for i in $(seq 50); do
    screen=$(tmux capture-pane -p -t vrhatch-package 2>/dev/null)
    grep -q "The file to hatch" <<<"$screen" && break; sleep 0.1
  done
  check "F1 in the form opens the installed help" grep -q "The file to hatch" <<<"$screen"
  tmux kill-session -t vrhatch-package 2>/dev/null
  check "systemd takes the watch unit (systemd-analyze verify)" \
    systemd-analyze verify /usr/lib/systemd/system/vrhatch-watch@sample.service
  check "man vrhatch" bash -c 'man -P cat vrhatch 2>/dev/null | grep -q "Vantrel TIC Hatcher"'
  cd - >/dev/null

  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vrhatch >/dev/null 2>&1
  check "apt-get remove" bash -c '! dpkg-query -W -f="\${Status}" vrhatch 2>/dev/null | grep -q "ok installed"'
  check "nothing of the package left behind" bash -c \
    'for f in $1; do [ ! -e "$f" ] || { echo "left: $f"; exit 1; }; done; [ ! -e /usr/share/vrhatch ]' _ "$files"
}
if [ "$(id -u)" -ne 0 ]; then
  echo "skip the install check: it needs root (apt-get install)"
elif dpkg-query -W -f='${Status}' vrhatch 2>/dev/null | grep -q 'ok installed'; then
  echo "skip the install check: vrhatch is installed on this machine, and the check would remove it"
else
  installed_check
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
