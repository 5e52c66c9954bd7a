#!/bin/sh
# The second host's init: a busybox system in memory with the NFS and SMB clients, on QEMU's
# user network (this host is 10.0.2.2).  It runs the commands that come on its control port (a
# virtio serial port: unlike an emulated UART it loses no byte while the guest is busy), one a
# line, and answers each with its output and a line "@@END <exit code>".
export PATH=/bin:/sbin:/usr/bin LD_LIBRARY_PATH=/lib/guest
mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev
mkdir -p /tmp /mnt/share && mount -t tmpfs tmp /tmp
for module in virtio_pci virtio_net virtio_console nfsv4 cifs; do modprobe "$module"; done
# The NFS client's name for itself, from the kernel's command line: two guests of one server
# must not take each other for the same client rebooted.
for word in $(cat /proc/cmdline); do
  case $word in nfs.nfs4_unique_id=*) echo "${word#*=}" > /sys/module/nfs/parameters/nfs4_unique_id ;; esac
done
ip link set lo up; ip link set eth0 up
ip addr add 10.0.2.15/24 dev eth0; ip route add default via 10.0.2.2
# The tap network, when the check gives one: this host is 10.0.3.1 there.
if ip link set eth1 up 2>/dev/null; then ip addr add 10.0.3.2/24 dev eth1; fi
port=""
while [ -z "$port" ]; do
  for named in /sys/class/virtio-ports/*/name; do
    [ "$(cat "$named" 2>/dev/null)" = vrcontrol ] && port=/dev/$(basename "$(dirname "$named")")
  done
  [ -n "$port" ] && [ -e "$port" ] || { port=""; sleep 0.1; }
done
# A virtio port opens once: one descriptor both ways.
exec 3<>"$port"
{
echo "@@READY"
while IFS= read -r line; do
  sh -c "$line" </dev/null 2>&1
  echo "@@END $?"
done
} <&3 >&3
poweroff -f
