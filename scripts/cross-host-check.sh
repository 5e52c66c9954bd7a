#!/usr/bin/env bash
# Nodes on several hosts: a second host in a QEMU guest (software emulation, a stock Debian
# kernel with its NFS and SMB clients, a busybox initramfs) shares a folder with this host
# through nfs-ganesha (NFSv4) and Samba, both bound to 127.0.0.1, and the project's stations
# run on both sides.  Prints "N passed, M failed"; skips with one line when it cannot run.
# Needs root.  Everything it starts is stopped at the end; no traffic leaves the loopback
# and the guest's user network.
#   scripts/cross-host-check.sh [SOAK_SECONDS [SETUP...]]    (setups: nfs noac smb3 smb1)
set -euo pipefail
cd "$(dirname "$0")/.."
soak_seconds=${1:-20}
setups=("${@:2}")
if [ "$(id -u)" -ne 0 ]; then
  echo "skip the cross-host check: it needs root (servers on privileged ports)"; exit 0
fi
packages=(qemu-system-x86 busybox-static cpio kmod nfs-ganesha nfs-ganesha-vfs samba python3 tmux)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
scripts/build.sh build >/dev/null

work=$PWD/out/cross-host
mkdir -p "$work"
# The guest's kernel: the one Debian's kernel package depends on, unpacked here.
image=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/{print $2; exit}')
version=${image#linux-image-}
if [ ! -e "$work/kernel/boot/vmlinuz-$version" ]; then
  (cd "$work" && rm -f linux-image-*.deb && apt-get download "$image" >/dev/null 2>&1)
  rm -rf "$work/kernel"
  dpkg-deb -x "$work/$image"_*.deb "$work/kernel"
  depmod -b "$work/kernel" "$version"
fi
scripts/cross-host/make-initramfs.sh "$work/kernel" "$version" build "$work/initramfs.gz"

nfs_export=$work/nfs-export smb_share=$work/smb-share
rm -rf "$nfs_export" "$smb_share" "$work/samba" "$work/ganesha"
mkdir -p "$nfs_export" "$smb_share" "$work"/samba/{private,lock,state,cache,pid} "$work/ganesha/recovery" \
  /var/lib/nfs/ganesha
sed -e "s|@EXPORT@|$nfs_export|" -e "s|@RECOVERY@|$work/ganesha/recovery|" scripts/cross-host/ganesha.conf \
  > "$work/ganesha/ganesha.conf"
# A second network between the guest and this host, a tap device that nothing else reaches:
# on QEMU's user network this host's kernel answers for a frozen guest, so only here can Samba
# find a frozen host gone.  Without it the frozen SMB host is not tried.
tap=vrhatch-xh0 interfaces=127.0.0.1
ip link del "$tap" 2>/dev/null || true
if ip tuntap add dev "$tap" mode tap 2>/dev/null && ip addr add 10.0.3.1/24 dev "$tap" && ip link set "$tap" up
then
  interfaces="127.0.0.1 10.0.3.1"; export VRHATCH_CROSS_HOST_TAP=$tap
fi
sed -e "s|@SHARE@|$smb_share|" -e "s|@WORK@|$work/samba|" -e "s|@INTERFACES@|$interfaces|" \
  scripts/cross-host/smb.conf > "$work/samba/smb.conf"

# Each server in a session of its own: smbd ends by signalling its whole process group, which
# would otherwise end this script and whatever called it.  The check restarts them by these
# commands, and their pid files say which process to stop.
export VRHATCH_CROSS_HOST_NFS_SERVER="exec setsid ganesha.nfsd -F -f '$work/ganesha/ganesha.conf' \
-L '$work/ganesha/log' -p '$work/ganesha/pid' >>'$work/ganesha/out' 2>&1" \
  VRHATCH_CROSS_HOST_NFS_PID=$work/ganesha/pid \
  VRHATCH_CROSS_HOST_SMB_SERVER="exec setsid smbd -F --no-process-group -s '$work/samba/smb.conf' \
>>'$work/samba/out' 2>&1" \
  VRHATCH_CROSS_HOST_SMB_PID=$work/samba/pid/smbd.pid
pids=()
stop() {
  for pid in "${pids[@]}" $(cat "$VRHATCH_CROSS_HOST_NFS_PID" "$VRHATCH_CROSS_HOST_SMB_PID" 2>/dev/null); do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  ip link del "$tap" 2>/dev/null || true
}
trap stop EXIT
sh -c "$VRHATCH_CROSS_HOST_NFS_SERVER" &
pids+=($!)
sh -c "$VRHATCH_CROSS_HOST_SMB_SERVER" &
pids+=($!)
for _ in $(seq 100); do
  ss -ltn | grep -q '127.0.0.1\]*:2049 ' && ss -ltn | grep -q '127.0.0.1:445 ' && break
  sleep 0.1
done

status=0
python3 scripts/cross-host/check.py "$work/kernel/boot/vmlinuz-$version" "$work/initramfs.gz" \
  "$PWD/build" "$work" "$nfs_export" "$smb_share" "$soak_seconds" "${setups[@]}" || status=$?
exit $status
