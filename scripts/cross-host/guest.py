"""The second host: a QEMU guest that runs shell commands sent over a virtio serial port."""
import os
import signal
import socket
import subprocess
import time


class Guest:
    def __init__(self, kernel, initramfs, work, tap=None, boot_seconds=180, name="guest"):
        self.socket_path = os.path.join(work, f"{name}-control.sock")
        if os.path.exists(self.socket_path):
            os.unlink(self.socket_path)
        self.console = open(os.path.join(work, f"{name}-console.log"), "wb")
        # Software emulation: no accelerator, and a user network on which this host is
        # 10.0.2.2 and nothing else is reachable; with TAP a second network to this host only.
        second = (["-netdev", f"tap,id=n1,ifname={tap},script=no,downscript=no",
                   "-device", "virtio-net-pci,netdev=n1"] if tap else [])
        self.process = subprocess.Popen(
            ["qemu-system-x86_64", "-accel", "tcg", "-m", "1024", "-smp", "2",
             "-kernel", kernel, "-initrd", initramfs,
             # The NFS client's name for itself: two guests must not take each other's state.
             "-append", f"console=ttyS0 quiet panic=-1 nfs.nfs4_unique_id=vrhatch-{name}", "-nographic", "-no-reboot",
             "-netdev", "user,id=n0,restrict=off", "-device", "virtio-net-pci,netdev=n0", *second,
             "-chardev", f"socket,id=control,path={self.socket_path},server=on,wait=off",
             "-device", "virtio-serial-pci",
             "-device", "virtserialport,chardev=control,name=vrcontrol",
             "-serial", "mon:stdio"],
            stdin=subprocess.DEVNULL, stdout=self.console, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + boot_seconds
        while not os.path.exists(self.socket_path):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise TimeoutError("the guest did not start")
            time.sleep(0.1)
        self.link = socket.socket(socket.AF_UNIX)
        self.link.connect(self.socket_path)
        self.pending = b""
        self._read_until(b"@@READY\n", deadline)

    def _read_until(self, marker, deadline):
        while marker not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no answer from the guest")
            self.link.settimeout(left)
            chunk = self.link.recv(65536)
            if not chunk:
                raise ConnectionError("the guest went away")
            self.pending += chunk
        head, _, self.pending = self.pending.partition(marker)
        return head

    def run(self, command, timeout=600):
        """Runs a shell command in the guest; returns (exit code, output)."""
        self.link.sendall(command.replace("\n", " ").encode() + b"\n")
        output = self._read_until(b"@@END ", time.monotonic() + timeout)
        code = self._read_until(b"\n", time.monotonic() + 10)
        return int(code), output.decode(errors="replace")

    def start(self, command, log):
        """Starts a command in the guest's background; LOG gets its output and "@@EXIT <code>"."""
        self.run(f"( {command}; echo \"@@EXIT $?\" ) > {log} 2>&1 &")

    def wait_for(self, log, text, seconds):
        """Waits (sleeping in the guest) until LOG holds TEXT or SECONDS pass; returns LOG."""
        tries = int(seconds * 5)
        return self.run(f"for i in $(seq {tries}); do grep -q '{text}' {log} && break; sleep 0.2; done;"
                        f" cat {log}", timeout=seconds + 60)[1]

    def kill(self):
        """The guest dies at once, as a host that loses its power: the emulator gets SIGKILL."""
        self.process.kill()
        self.process.wait()
        self.link.close()
        self.console.close()

    def freeze(self):
        """The guest stops where it is, its connections open, until resume."""
        self.process.send_signal(signal.SIGSTOP)

    def resume(self):
        self.process.send_signal(signal.SIGCONT)

    def stop(self):
        try:
            self.link.sendall(b"poweroff -f\n")
            self.process.wait(timeout=20)
        except Exception:
            self.process.kill()
            self.process.wait()
        self.console.close()
