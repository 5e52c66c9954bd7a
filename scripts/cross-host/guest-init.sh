#!/bin/sh
# The second host's init: a busybox system in memory with the NFS and SMB clients, on QEMU's
# user network (this host is 10.0.2.2).  It runs the commands that come on its second serial
# port, one a line, and answers each with its output and a line "@@END <exit code>".
export PATH=/bin:/sbin:/usr/bin LD_LIBRARY_PATH=/lib/guest
mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev
mkdir -p /tmp /mnt/share && mount -t tmpfs tmp /tmp
for module in virtio_pci virtio_net nfsv4 cifs; do modprobe "$module"; done
ip link set lo up; ip link set eth0 up
ip addr add 10.0.2.15/24 dev eth0; ip route add default via 10.0.2.2
stty -F /dev/ttyS1 raw -echo
{
echo "@@READY"
while IFS= read -r line; do
  sh -c "$line" </dev/null 2>&1
  echo "@@END $?"
done
} </dev/ttyS1 >/dev/ttyS1
poweroff -f
