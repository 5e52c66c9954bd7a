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
for file in /usr/bin/vrhatch /usr/bin/vrhatch-setup /usr/share/vrhatch/VRHATCH.HLP /usr/share/man/man1/vrhatch.1.gz /usr/share/man/man1/vrhatch-setup.1.gz \
            /usr/share/doc/vrhatch/copyright /usr/share/doc/vrhatch/changelog.gz \
            /usr/lib/systemd/system/vrhatch-watch@.service /usr/share/doc/vrhatch/watch-example.conf; do
  check "holds $file" grep -qx "$file" <<<"$contents"
done
check "holds nothing outside /usr" bash -c '! grep -v -e "^/usr/" -e "^/$" <<<"$1" | grep -q .' _ "$contents"
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libtinfo6 libisal2 libarchive13; do
  check "depends on $library (computed: $depends)" grep -q "$library" <<<"$depends"
done

# systemd's own parser of environment files (the user environment generator uses it) on the
# example: a backslash outside quotes would be dropped there.
generator=/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator
if [ -x "$generator" ]; then
  parsed=$(mktemp -d)
  mkdir "$parsed/environment.d"
  cp packaging/systemd/watch-example.conf "$parsed/environment.d/watch.conf"
  example=$(env -i XDG_CONFIG_HOME="$parsed" "$generator" |
            env -i bash -c 'eval "$(cat)"; printf "%s|%s|%s|%s" "$VRDRIVES" "$VRSYS" "$VRWATCH_FOLDER" "$VRWATCH_TAG"')
  rm -rf "$parsed"
  check "systemd reads the example as written ($example)" \
    test "$example" = 'V=/srv/bbs|V:\SYSTEM|V:\NODEDIFF|NODEDIFF'
else
  echo "skip the example through systemd's parser: no $generator"
fi

lintian_output=$(lintian --fail-on error "$package" 2>&1)
lintian_status=$?
grep -v 'running with root privileges' <<<"$lintian_output"
check "lintian reports no error" test "$lintian_status" -eq 0

# The installed unit's ExecStart, with its configuration read by systemd's parser, run as the
# unit runs it: as the unit's user, no capabilities, no new privileges, the whole system
# read-only but the suite's folder; a file an uploader (root here) copies in is hatched, and
# SIGTERM ends the watcher at once with exit code 0.
restricted_watch_check() {
  local work=$1 unit=/usr/lib/systemd/system/vrhatch-watch@.service
  [ -x "$generator" ] || { echo "skip the restricted watch: no $generator"; return; }
  local system="$work/restricted"
  "$tools/make_sample_system" "$system" >/dev/null
  mkdir -p "$system/IN" "$work/environment.d"
  chown -R vrhatch:vrhatch "$system"
  chmod 755 "$work"
  cat >"$work/environment.d/watch.conf" <<CONF
VRDRIVES='V=$system'
VRSYS='V:\\SYSTEM'
KVNODEID=1
VRWATCH_FOLDER='V:\\IN'
VRWATCH_TAG=FNEWS
VRWATCH_NOUPDATE=no
CONF
  local environment execstart
  environment=$(env -i XDG_CONFIG_HOME="$work" "$generator" | sed 's/^/export /')
  execstart=$(sed -n 's/^ExecStart=//p' "$unit" | sed 's/\$\$/$/g')
  unshare --mount --fork -- sh -c '
    mount --make-rprivate / && mount --bind "$1" "$1" && mount -o remount,bind,ro / &&
    { ! mountpoint -q /usr || mount -o remount,bind,ro /usr; } &&
    exec setpriv --reuid=vrhatch --regid=vrhatch --clear-groups --no-new-privs \
      --bounding-set=-all --inh-caps=-all env -i PATH=/usr/bin:/bin sh -c "$2; exec $3"' \
    _ "$system" "$environment" "$execstart" >"$work/watch.out" 2>&1 &
  local watcher=$! i
  for i in $(seq 200); do grep -q "^Watching" "$work/watch.out" && break; sleep 0.1; done
  cp "$system/FILES/FIDONEWS.TXT" "$system/IN/NEWS.TXT"
  # Settled for 2 s, or longer where the watcher may not lease the file (not its own): 60 s at most.
  for i in $(seq 600); do ls "$system"/TIC/*.TIC >/dev/null 2>&1 && break; sleep 0.1; done
  check "the unit's ExecStart, restricted as the unit is, hatches an upload" bash -c \
    'grep -q "^Area FNEWS" "$1"/TIC/*.TIC && grep -q "^File V:\\\\IN\\\\NEWS.TXT" "$1"/TIC/*.TIC &&
     ! grep -q NoUpdate "$1"/TIC/*.TIC' _ "$system"
  local pid
  pid=$(pgrep -u vrhatch -f "vrhatch /W" | head -n 1)
  check "the restricted watcher runs as the unit's user, without capabilities or new privileges, / read-only" \
    bash -c 'grep -Eq "^CapEff:\s*0+$" /proc/$1/status && grep -Eq "^NoNewPrivs:\s*1$" /proc/$1/status &&
             awk "\$5 == \"/\" { print \$6 }" /proc/$1/mountinfo | grep -q "^ro"' _ "${pid:-none}"
  pkill -TERM -u vrhatch -f "vrhatch /W"
  local status=0
  for i in $(seq 20); do kill -0 "$watcher" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$watcher" 2>/dev/null; then kill -KILL "$watcher"; status=124; fi
  wait "$watcher" || status=$?
  check "SIGTERM ends the restricted watcher within 2 s, exit code 0 ($status)" test "$status" -eq 0
  cat "$work/watch.out"
}

# What the install check puts on the machine goes again, also when the check is interrupted:
# a later run would find the package installed and leave the install check out.
settings_made="" settings_folder_made=""
remove_package() {
  tmux kill-session -t vrhatch-package 2>/dev/null
  [ -z "$settings_made" ] || rm -f /etc/vrhatch/vrhatch.conf
  [ -z "$settings_folder_made" ] || rmdir /etc/vrhatch
  settings_made="" settings_folder_made=""
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vrhatch >/dev/null 2>&1
}
installed_check() {
  local work
  work=$(mktemp -d)
  trap 'tmux kill-session -t vrhatch-package 2>/dev/null; rm -rf "$work"' RETURN
  trap 'echo "interrupted: removing the package"; remove_package; rm -rf "$work"; exit 130' INT
  trap 'echo "ended: removing the package"; remove_package; rm -rf "$work"; exit 143' TERM HUP
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >/dev/null 2>&1
  check "apt-get install of the package" bash -c 'dpkg-query -W -f="\${Status}" vrhatch | grep -q "ok installed"'
  local files
  files=$(dpkg -L vrhatch | while read -r f; do [ -f "$f" ] && echo "$f"; done)

  cd "$work"
  check "vrhatch --version from another folder" bash -c 'vrhatch --version | grep -q "Vantrel TIC Hatcher"'
  "$tools/make_sample_system" sample >/dev/null
  check "vrhatch-setup writes a new system that vrhatch --check passes" bash -c \
    'printf "FNEWS FidoNews\n" > areas.txt && vrhatch-setup --areas areas.txt new >/dev/null &&
     VRHATCH_CONF=/nonexistent VRDRIVES="V=$PWD/new" VRSYS="V:\\SYSTEM" vrhatch --check | tail -1 | grep -qx "A hatch can run."'
  # The settings file of a fresh machine, taken away again; one the machine has stays.
  if [ ! -e /etc/vrhatch/vrhatch.conf ]; then
    check "without VRSYS it names the setting and makes no folder beside the program" bash -c \
      'env -u VRSYS -u VRDRIVES vrhatch /F X.ZIP /T FNEWS /D text >out.txt; status=$?
       [ "$status" -eq 3 ] && [ ! -e /usr/bin/SYSTEM ] &&
       grep -qx "VRSYS is not set: set it in /etc/vrhatch/vrhatch.conf or the environment (the suite.s system folder)" out.txt'
    [ -d /etc/vrhatch ] || { mkdir /etc/vrhatch && settings_folder_made=yes; }
    settings_made=yes
    printf '%s\n' "VRDRIVES=V=$work/sample" "VRSYS='V:\SYSTEM'" >/etc/vrhatch/vrhatch.conf
    check "a hatch with its settings in /etc/vrhatch/vrhatch.conf" bash -c \
      'env -u VRSYS -u VRDRIVES vrhatch /F "V:\\FILES\\FIDONEWS.TXT" /T FNEWS /D FidoNews | grep -q "hatched to FNEWS"'
    rm -f /etc/vrhatch/vrhatch.conf sample/TIC/*.TIC
    [ -z "$settings_folder_made" ] || rmdir /etc/vrhatch
    settings_made="" settings_folder_made=""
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
  local exposure
  exposure=$(systemd-analyze security --offline=true /usr/lib/systemd/system/vrhatch-watch@sample.service 2>/dev/null |
             sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
  check "the watch unit's exposure is at most 2.5 (systemd-analyze security: ${exposure:-none})" \
    awk -v e="${exposure:-99}" 'BEGIN { exit !(e <= 2.5) }'
  check "the package made the watch unit's user" bash -c 'getent passwd vrhatch >/dev/null'
  restricted_watch_check "$work"
  check "man vrhatch" bash -c 'man -P cat vrhatch 2>/dev/null | grep -q "Vantrel TIC Hatcher"'
  cd - >/dev/null

  remove_package
  trap - INT TERM HUP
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
