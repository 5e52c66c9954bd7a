#!/usr/bin/env bash
# Writes the second host's initramfs: busybox, the network file system clients of the Debian
# kernel's modules, and the project's programs with the libraries they link.
#   make-initramfs.sh KERNEL_TREE KERNEL_VERSION BUILD_FOLDER OUTPUT
set -euo pipefail
tree=$1 version=$2 build=$3 output=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

mkdir -p "$root"/{bin,sbin,usr/bin,lib/guest,lib64,proc,sys,dev,etc}
cp /bin/busybox "$root/bin/busybox"
for applet in $("$root/bin/busybox" --list); do
  [ -e "$root/bin/$applet" ] || ln -s busybox "$root/bin/$applet"
done
ln -s ../bin/busybox "$root/sbin/modprobe"
cp "$here/guest-init.sh" "$root/init"

# The modules the clients need, with what they depend on, and every crypto module: the SMB
# client asks for its ciphers and hashes by name when it mounts.
modules=$tree/lib/modules/$version
wanted=$(cd "$modules" && {
  find kernel/crypto kernel/arch/x86/crypto kernel/lib/crypto -name '*.ko' 2>/dev/null
  for m in drivers/virtio/virtio_pci drivers/net/virtio_net drivers/char/virtio_console fs/nfs/nfsv4 \
           fs/smb/client/cifs; do
    grep "^kernel/$m.ko:" modules.dep | tr -d ':' | tr ' ' '\n'
  done
} | sort -u)
for m in $wanted; do
  mkdir -p "$root/lib/modules/$version/$(dirname "$m")"
  cp "$modules/$m" "$root/lib/modules/$version/$m"
done
cp "$modules"/modules.{order,builtin,builtin.modinfo} "$root/lib/modules/$version/" 2>/dev/null || true
depmod -b "$root" "$version"

for program in "$build/vrhatch" "$build/tools/writer_station" "$build/tools/fileblock_list" \
               "$build/tools/make_sample_system"; do
  cp "$program" "$root/usr/bin/"
  ldd "$program" | awk '/=> \//{print $3} /^\t\/lib64/{print $1}' | while read -r library; do
    cp -L "$library" "$root/lib/guest/"
  done
done
cp -L /lib64/ld-linux-x86-64.so.2 "$root/lib64/"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) > "$output"
