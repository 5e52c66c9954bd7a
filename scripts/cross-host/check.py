"""Nodes on two hosts: this host and a QEMU guest share a folder through NFSv4 or SMB, and the
project's stations run on both sides of it.  Prints a line per check and "N passed, M failed".

  check.py KERNEL INITRAMFS BUILD WORK NFS_EXPORT SMB_SHARE [SECONDS [SETUP...]]

NFS_EXPORT and SMB_SHARE are the host folders the servers serve (as /share and //HOST/share);
the servers are already running.  SECONDS is the length of each soak.  SETUP names the setups
to run (nfs, noac, smb3, smb1); all of them without one.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

from guest import Guest

kernel, initramfs, build, work, nfs_export, smb_share = sys.argv[1:7]
soak_seconds = int(sys.argv[7]) if len(sys.argv) > 7 else 20
chosen = sys.argv[8:]
tools = os.path.join(build, "tools")
AREAS = 100
TIMING_AREAS = 3000
HOLD_MS = 15000
# The setups the faults are tried on: hosts that die or freeze.  A frozen SMB host is tried
# through the tap network, where this host's kernel does not answer for it.  What the resumed
# writer does is judged only when VRHATCH_CROSS_HOST_FREEZE is set: its change reaches the
# files after this host's (see the README), which no station can prevent.
TAP = os.environ.get("VRHATCH_CROSS_HOST_TAP")
FAULT_SETUPS = ("nfs", "smb3")
FREEZE_SETUPS = ("nfs", "smb3") if TAP else ("nfs",)
JUDGE_RESUMED = bool(os.environ.get("VRHATCH_CROSS_HOST_FREEZE"))
# The cases to run (VRHATCH_CROSS_HOST_CASES, comma-separated; all without it): share (locks,
# soaks, batches and costs), dies (a host killed in mid-change), restart (the file server
# restarted), freeze (a host frozen past the lease); and, only when named, probe (on NFS: where a
# resumed host's late writes come from).
CASES = set(filter(None, os.environ.get("VRHATCH_CROSS_HOST_CASES", "share,dies,restart,freeze").split(",")))
LOCK_CLASS = {9900, 10065, 10110, 10306, 10330, 10332, 10335, 10355, 10397, 10399}

SETUPS = [
    ("nfs", "NFS, default mount", nfs_export, "mount -t nfs4 10.0.2.2:/share /mnt/share"),
    ("noac", "NFS, noac", nfs_export, "mount -t nfs4 -o noac 10.0.2.2:/share /mnt/share"),
    ("smb3", "SMB 3.1.1", smb_share,
     "mount -t cifs -o user=root,password=guest,vers=3.1.1 //10.0.2.2/share /mnt/share"),
    ("smb1", "SMB1 + unix extensions", smb_share,
     "mount -t cifs -o user=root,password=guest,vers=1.0 //10.0.2.2/share /mnt/share"),
]
unknown = set(chosen) - {key for key, *_ in SETUPS}
if unknown:
    sys.exit(f"check.py: no setup named {', '.join(sorted(unknown))} (nfs, noac, smb3, smb1)")

passed = failed = 0


def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
    print(("ok   " if ok else "FAIL ") + name + (f": {detail}" if detail and not ok else ""), flush=True)


def host(*arguments, **options):
    return subprocess.Popen([os.path.join(tools, arguments[0]), *arguments[1:]],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **options)


def engine_error(output):
    found = re.search(r"engine error (\d+)", output)
    return int(found.group(1)) if found else None


def walk_verdict(code, output, lasting):
    """'whole' for a walk that lists every lasting area once (and the passing one at most once),
    'lock' for one that ended in a lock-class error, else what went wrong."""
    if code == 0:
        keys = [line.split()[1] for line in output.splitlines()
                if re.match(r"^\s+\d+\s+AREA", line)]
        without = [k for k in keys if k != "AREA00000X"]
        if without == lasting and len(keys) - len(without) <= 1:
            return "whole"
        return f"exit 0 with {len(without)} of {len(lasting)} areas"
    error = engine_error(output)
    if code == 1 and (error in LOCK_CLASS or "--repair refused" in output):
        return "lock"
    if code == 1 and error in (10430, 10440) and "left its journal" in output:
        return "journal"
    said = re.search(r"fileblock_list: ([^:]*): engine error", output)
    return f"exit {code}, engine error {error}" + (f" at {said.group(1)}" if said else "")


def guest_walks(guest, path, seconds):
    """Walks the database again and again in the guest for SECONDS; returns [(code, output)]."""
    script = (f"end=$(( $(date +%s) + {seconds} )); while [ $(date +%s) -lt $end ]; do "
              f"fileblock_list --network 2 {path} > /tmp/walk 2>&1; echo \"@@WALK $?\"; "
              f"cat /tmp/walk; done")
    code, output = guest.run(script, timeout=seconds + 120)
    walks = []
    for piece in output.split("@@WALK ")[1:]:
        head, _, body = piece.partition("\n")
        walks.append((int(head), body))
    return walks


def host_walks(path, seconds):
    walks = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        run = subprocess.run([os.path.join(tools, "fileblock_list"), "--network", "2", path],
                             capture_output=True, text=True)
        walks.append((run.returncode, run.stdout + run.stderr))
    return walks


def judge_soak(name, walks, writer_code, writer_output, lasting):
    verdicts = [walk_verdict(code, output, lasting) for code, output in walks]
    whole = verdicts.count("whole")
    locked = verdicts.count("lock")
    wrong = [v for v in verdicts if v not in ("whole", "lock")]
    summary = re.search(r"changes (\d+) long (\d+) failed (\d+)", writer_output or "")
    writer_failed = int(summary.group(3)) if summary else None
    changes = int(summary.group(1)) if summary else 0
    print(f"     {name}: {len(walks)} walks, {whole} whole, {locked} met a lock, "
          f"{len(wrong)} wrong; writer: {writer_output.strip() if writer_output else 'no summary'}")
    check(f"{name}: every walk whole or a lock", whole > 0 and not wrong,
          "; ".join(sorted(set(wrong))[:4]) or "no whole walk")
    check(f"{name}: the writer's changes never fail", writer_code == 0 and writer_failed == 0 and
          changes > 0, writer_output.strip() if writer_output else "no summary")


def lasting_tags():
    return [f"AREA{n:05d}" for n in range(AREAS)]


def run_setup(guest, title, folder, mount):
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        shutil.rmtree(path) if os.path.isdir(path) else os.unlink(path)
    code, output = guest.run(f"mkdir -p /mnt/share && {mount}", timeout=120)
    if code != 0:
        check(f"{title}: the guest mounts the share", False, output.strip())
        return
    print(f"== {title}", flush=True)
    host_areas = os.path.join(folder, "AREAS")
    guest_areas = "/mnt/share/AREAS"
    lasting = lasting_tags()
    subprocess.run([os.path.join(tools, "writer_station"), host_areas, "2", "create", str(AREAS)],
                   check=True)

    # A held exclusive lock, seen from the other host; then the walk goes through.
    # The lock is held long enough for a walk in the slow guest; a walk that ends after the
    # holder let go proves nothing and says so.
    holder = host("writer_station", host_areas, "2", "hold-exclusive", str(HOLD_MS))
    held = holder.stdout.readline().strip() == "held"
    code, stopped_output = guest.run(f"fileblock_list --network 2 {guest_areas}")
    stopped = code == 1 and engine_error(stopped_output) in LOCK_CLASS
    still_held = holder.poll() is None
    holder.wait()
    code, output = guest.run(f"fileblock_list --network 2 {guest_areas}")
    check(f"{title}: the host's exclusive lock stops the guest's walk, then lets it through",
          held and still_held and stopped and walk_verdict(code, output, lasting) == "whole",
          ("the holder let go before the walk ended; " if not still_held else "") +
          f"walk under the lock: {stopped_output.strip()[-200:]}; after: {output.strip()[-120:]}")
    guest.start(f"writer_station {guest_areas} 2 hold-exclusive {HOLD_MS}", "/tmp/held")
    output = guest.wait_for("/tmp/held", "held", 30)
    run = subprocess.run([os.path.join(tools, "fileblock_list"), "--network", "2", host_areas],
                         capture_output=True, text=True)
    stopped = run.returncode == 1 and engine_error(run.stderr) in LOCK_CLASS
    stopped_output = run.stdout + run.stderr
    still_held = "@@EXIT" not in guest.run("cat /tmp/held")[1]
    guest.wait_for("/tmp/held", "@@EXIT", HOLD_MS / 1000 + 30)
    run = subprocess.run([os.path.join(tools, "fileblock_list"), "--network", "2", host_areas],
                         capture_output=True, text=True)
    check(f"{title}: the guest's exclusive lock stops the host's walk, then lets it through",
          "held" in output and still_held and stopped and
          walk_verdict(run.returncode, run.stdout + run.stderr, lasting) == "whole",
          ("the holder let go before the walk ended; " if not still_held else "") +
          f"walk under the lock: {stopped_output.strip()[-200:]}; after: {(run.stdout + run.stderr).strip()[-120:]}")

    # A writer on one host, walks on the other.
    writer = host("writer_station", host_areas, "2", "soak", str(soak_seconds), str(AREAS))
    writer.stdout.readline()
    walks = guest_walks(guest, guest_areas, soak_seconds)
    out, _ = writer.communicate(timeout=120)
    judge_soak(f"{title}: host writer, guest walks", walks, writer.returncode, out, lasting)

    guest.start(f"writer_station {guest_areas} 2 soak {soak_seconds} {AREAS}", "/tmp/soak")
    guest.wait_for("/tmp/soak", "started", 20)
    walks = host_walks(host_areas, soak_seconds)
    out = guest.wait_for("/tmp/soak", "@@EXIT", soak_seconds + 60)
    exit_code = re.search(r"@@EXIT (\d+)", out)
    writer_code = int(exit_code.group(1)) if exit_code else -1
    judge_soak(f"{title}: guest writer, host walks", walks, writer_code, out.split("@@EXIT")[0], lasting)

    # A batch of type-2 hatches on each side into one TIC folder on the share.
    sample = os.path.join(folder, "SAMPLE")
    subprocess.run([os.path.join(tools, "make_sample_system"), "--network", "2", sample],
                   stdout=subprocess.DEVNULL)
    lines = [line for line in open(os.path.join(sample, "HATCH.LST"), newline="").read().split("\r\n")
             if line and not line.startswith(";")]
    for side in ("HOST", "GUEST"):
        with open(os.path.join(sample, f"{side}.LST"), "w", newline="") as listing:
            listing.write("".join(line + "\r\n" for line in lines * 20))
    per_side = len(lines) * 20
    environment = dict(os.environ, VRDRIVES=f"V={sample}", VRSYS="V:\\SYSTEM")
    batch = subprocess.Popen([os.path.join(build, "vrhatch"), "@V:\\HOST.LST"], env=environment,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    code, guest_out = guest.run("cd /tmp && VRDRIVES=V=/mnt/share/SAMPLE VRSYS='V:\\SYSTEM' "
                                "vrhatch '@V:\\GUEST.LST'", timeout=600)
    host_out, _ = batch.communicate(timeout=600)
    hatched = (host_out + guest_out).count(" hatched to ")
    tics = [n for n in os.listdir(os.path.join(sample, "TIC")) if n.upper().endswith(".TIC")]
    check(f"{title}: a batch on each side hatches every line, names distinct",
          batch.returncode == 0 and code == 0 and hatched == 2 * per_side and
          len(set(n.upper() for n in tics)) == 2 * per_side,
          f"{hatched} hatched, {len(tics)} control files of {2 * per_side}; exit {batch.returncode}/{code}")

    # What a walk costs through the share, against the guest's own memory disk, and the
    # requests the guest's client sends the server for it.
    host_timing = os.path.join(folder, "TIMING")
    guest_timing = "/mnt/share/TIMING"
    subprocess.run([os.path.join(tools, "writer_station"), host_timing, "2", "create", str(TIMING_AREAS)],
                   check=True)
    guest.run(f"writer_station /tmp/TIMING 2 create {TIMING_AREAS}")
    local, _, _ = timed_walk(guest, "/tmp/TIMING")
    timed_walk(guest, guest_timing)  # the first, which fills the client's cache
    figures = {"unchanged": measured_walk(guest, guest_timing, mount)}
    # Another station changes the database for a second, as the soak's writer does.
    subprocess.run([os.path.join(tools, "writer_station"), host_timing, "2", "soak", "1", str(TIMING_AREAS)],
                   stdout=subprocess.DEVNULL)
    figures["right after a change"] = measured_walk(guest, guest_timing, mount)
    figures["the walk after that"] = measured_walk(guest, guest_timing, mount)
    shared = figures["unchanged"][0]
    print(f"     {title}: a type-2 walk in the guest costs {shared:.1f} us an entry through the share, "
          f"{local:.1f} us on its memory disk ({shared / max(local, 0.1):.1f}x)", flush=True)
    for case, (per_entry, requests, whole) in figures.items():
        print(f"     {title}: {case}: {requests:.2f} server requests an entry, {per_entry:.1f} us an entry"
              f"{'' if whole else ' (NOT WHOLE)'}", flush=True)
    check(f"{title}: every measured walk is whole", all(whole for _, _, whole in figures.values()),
          ", ".join(case for case, (_, _, whole) in figures.items() if not whole))
    guest.run("cd /; umount /mnt/share")


def timed_walk(guest, where):
    """A type-2 walk of the timing database in the guest: microseconds an entry, its exit code and
    the areas it listed."""
    # /proc/uptime counts hundredths of a second: a walk here takes seconds.
    code, output = guest.run(f"s=$(cut -d' ' -f1 /proc/uptime | tr -d .); "
                             f"fileblock_list --network 2 {where} >/tmp/walk 2>&1; c=$?; "
                             f"echo $c $(( ($(cut -d' ' -f1 /proc/uptime | tr -d .) - s) * 10000 )) "
                             f"$(grep -c '^ *[0-9]* *AREA' /tmp/walk)")
    code, elapsed, areas = [int(v) for v in output.split()[-3:]]
    return elapsed / TIMING_AREAS, code, areas


def server_requests(guest, mount):
    """The requests the guest's client has sent the share's server so far: the sum of the per-
    operation counts of the NFS mount (/proc/self/mountstats), or of the SMB share's requests
    (/proc/fs/cifs/Stats)."""
    if "nfs" in mount:
        _, text = guest.run("cat /proc/self/mountstats")
        block = text.split("mounted on /mnt/share ", 1)[1].split("\ndevice ", 1)[0]
        operations = block.split("per-op statistics", 1)[1]
        return sum(int(found.group(1)) for found in re.finditer(r"^\s*[A-Z_]+:\s+(\d+)", operations, re.M))
    _, text = guest.run("cat /proc/fs/cifs/Stats")
    return sum(int(n) for n in re.findall(r"SMBs: (\d+)", text))


def measured_walk(guest, where, mount):
    """A walk of the timing database through the share: microseconds an entry, server requests an
    entry, and whether it listed every area."""
    before = server_requests(guest, mount)
    per_entry, code, areas = timed_walk(guest, where)
    requests = server_requests(guest, mount) - before
    return per_entry, requests / TIMING_AREAS, code == 0 and areas in (TIMING_AREAS, TIMING_AREAS + 1)


def dialog_clean(path):
    """Whether the dialog file holds the change sets and no journal."""
    with open(path + ".DIA", "rb") as dialog:
        content = dialog.read()
    return len(content) == 3 + 251 and content[1:3] == b"\xd0\x07"


def writing_walks_until_whole(path, seconds, folder=None):
    """Walks of this host's stations that open for writing (and so replay a journal), every half
    second until one lists the whole database; returns (verdicts, seconds until it did or None).
    With FOLDER, PATH is a name inside it (a DOS path is short)."""
    start = time.monotonic()
    verdicts = []
    while time.monotonic() - start < seconds:
        run = subprocess.run([os.path.join(tools, "fileblock_list"), "--network", "2", "--repair", path],
                             capture_output=True, text=True, cwd=folder)
        verdicts.append(walk_verdict(run.returncode, run.stdout + run.stderr, lasting_tags()))
        if verdicts[-1] == "whole":
            return verdicts, time.monotonic() - start
        time.sleep(0.5)
    return verdicts, None


def host_writes(path, folder=None):
    """One change by a writer on this host: whether it got the lock and changed the files."""
    return subprocess.run([os.path.join(tools, "writer_station"), path, "2", "soak", "1", str(AREAS)],
                          capture_output=True, text=True, cwd=folder).returncode == 0


def pick_list_until_listed(system, seconds):
    """The interactive program on this host, on the sample system SYSTEM: F2 on the tag field
    opens the area database for writing (waiting out other stations' locks in its lock window,
    replaying a journal) and lists its areas.  Seconds until the list showed, or None."""
    tmux = ["tmux", "-L", "vrhatch-cross-host"]
    program = f"env VRDRIVES=V={system} VRSYS='V:\\SYSTEM' TERM=xterm {os.path.join(build, 'vrhatch')}"
    subprocess.run(tmux + ["new-session", "-d", "-s", "pick", "-x", "100", "-y", "30", program], check=True)

    def shows(text, within):
        end = time.monotonic() + within
        while time.monotonic() < end:
            if text in subprocess.run(tmux + ["capture-pane", "-p", "-t", "pick"], capture_output=True, text=True).stdout:
                return True
            time.sleep(0.2)
        return False

    try:
        if not shows("[ Hatch a File ]", 20):
            return None
        start = time.monotonic()
        subprocess.run(tmux + ["send-keys", "-t", "pick", "Down", "F2"], check=True)
        listed = shows("AREA00000 ", seconds)
        return time.monotonic() - start if listed else None
    finally:
        subprocess.run(tmux + ["kill-session", "-t", "pick"], capture_output=True)


def guest_dies_in_mid_change(guest, title, folder, mount):
    """(a) The guest is killed while its writer changes the area database of a sample system:
    this host's interactive program, F2 on the tag field, waits out its locks and replays its
    journal as it opens the database, and all is whole."""
    # The tools name the database inside the sample system: a DOS path is short.
    system = os.path.join(folder, "PICK")
    subprocess.run([os.path.join(tools, "make_sample_system"), "--network", "2", system], stdout=subprocess.DEVNULL)
    host_areas = os.path.join(system, "SYSTEM", "VRFECHO")
    subprocess.run([os.path.join(tools, "writer_station"), host_areas, "2", "create", str(AREAS)], check=True)
    guest.start(f"writer_station /mnt/share/PICK/SYSTEM/VRFECHO 2 hang {AREAS}", "/tmp/hang")
    hung = "hung" in guest.wait_for("/tmp/hang", "hung", 60)
    guest.kill()
    journal = not dialog_clean(host_areas)
    back = pick_list_until_listed(system, 120)
    replayed = dialog_clean(host_areas)
    verdicts, whole = writing_walks_until_whole("SYSTEM/VRFECHO", 30, system)
    wrong = [v for v in verdicts if v not in ("whole", "lock")]
    print(f"     {title}: guest killed {'with' if journal else 'without'} a journal left; this host's "
          f"pick list listed the database after {back if back is None else round(back, 1)} s", flush=True)
    check(f"{title}: the guest killed in mid-change: this host's pick list waits out its locks and replays, all whole",
          hung and journal and back is not None and replayed and whole is not None and not wrong,
          "; ".join(sorted(set(wrong))[:4]) or f"listed after {back}, replayed {replayed}, hung {hung}, walks {verdicts[-3:]}")
    check(f"{title}: the guest killed in mid-change: no slot left held, this host writes",
          dialog_clean(host_areas) and host_writes("SYSTEM/VRFECHO", system), "")
    guest = Guest(kernel, initramfs, work, TAP)
    code, output = guest.run(f"mkdir -p /mnt/share && {mount}", timeout=120)
    return guest


def host_writer_dies_in_mid_change(guest, title, folder):
    """(d) This host's writer is killed in mid-change while the guest walks, as a station that
    opens for writing: every walk whole or a lock, and the journal replayed."""
    host_areas = os.path.join(folder, "AREAS")
    subprocess.run([os.path.join(tools, "writer_station"), host_areas, "2", "create", str(AREAS)], check=True)
    seconds = 20
    guest.start(f"end=$(( $(date +%s) + {seconds} )); while [ $(date +%s) -lt $end ]; do "
                f"fileblock_list --network 2 --repair /mnt/share/AREAS > /tmp/walk 2>&1; echo \"@@WALK $?\"; "
                f"cat /tmp/walk; done", "/tmp/walks")
    time.sleep(3)
    writer = host("writer_station", host_areas, "2", "hang", str(AREAS))
    hung = writer.stdout.readline().strip() == "hung"
    time.sleep(3)
    writer.kill()
    writer.wait()
    journal = not dialog_clean(host_areas)
    output = guest.wait_for("/tmp/walks", "@@EXIT", seconds + 60)
    walks = []
    for piece in output.split("@@EXIT")[0].split("@@WALK ")[1:]:
        head, _, body = piece.partition("\n")
        walks.append((int(head), body))
    verdicts = [walk_verdict(code, body, lasting_tags()) for code, body in walks]
    wrong = [v for v in verdicts if v not in ("whole", "lock")]
    print(f"     {title}: host writer killed {'with' if journal else 'without'} a journal left; guest: "
          f"{len(walks)} walks, {verdicts.count('whole')} whole, {verdicts.count('lock')} met a lock", flush=True)
    check(f"{title}: this host's writer killed in mid-change: every guest walk whole or a lock, the last whole",
          hung and journal and bool(verdicts) and not wrong and verdicts[-1] == "whole", "; ".join(sorted(set(wrong))[:4]) or
          f"verdicts {verdicts[-3:]}")
    check(f"{title}: this host's writer killed in mid-change: the journal replayed", dialog_clean(host_areas), "")


def guest_frozen_past_the_lease(guest, title, folder):
    """(b) The guest is frozen while its writer holds the lock: this host gets the lock once the
    server lets the guest's go (the NFS lease, the end of the SMB connection)."""
    host_areas = os.path.join(folder, "AREAS")
    subprocess.run([os.path.join(tools, "writer_station"), host_areas, "2", "create", str(AREAS)], check=True)
    guest.start(f"writer_station /mnt/share/AREAS 2 soak 50 {AREAS}", "/tmp/soak")
    guest.wait_for("/tmp/soak", "started", 30)
    time.sleep(4)
    guest.freeze()
    start = time.monotonic()
    got = None
    while time.monotonic() - start < 90:
        if host_writes(host_areas):
            got = time.monotonic() - start
            break
    guest.resume()
    output = guest.wait_for("/tmp/soak", "@@EXIT", 120)
    summary = re.search(r"changes (\d+) long (\d+) failed (\d+)", output)
    resumed_failed = int(summary.group(3)) if summary else 0
    verdicts, back = writing_walks_until_whole(host_areas, 60)
    print(f"     {title}: guest frozen; this host changed the database after "
          f"{got if got is None else round(got, 1)} s; the resumed writer: {output.split('@@EXIT')[0].strip()}",
          flush=True)
    check(f"{title}: the guest frozen with the lock: this host gets it within 60 s",
          got is not None and got < 60, f"after {got}")
    if JUDGE_RESUMED:
        check(f"{title}: the guest frozen with the lock: its resumed writer fails, the database is whole",
              resumed_failed > 0 and back is not None and dialog_clean(host_areas),
              f"resumed writer: {output.strip()[-200:]}; walks {verdicts[-3:]}")


def stop_server(kind):
    """Stops the NFS or SMB server as a restart does (SIGTERM), waiting until it is gone."""
    with open(os.environ[f"VRHATCH_CROSS_HOST_{kind}_PID"]) as pid_file:
        pid = int(pid_file.read().split()[0])
    os.kill(pid, signal.SIGTERM)
    for _ in range(300):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
                    break
        except FileNotFoundError:
            break
        time.sleep(0.1)


def start_server(kind):
    """Starts the server again by the command the check's script gave, until it listens."""
    subprocess.Popen(["sh", "-c", os.environ[f"VRHATCH_CROSS_HOST_{kind}_SERVER"]])
    port = ":2049 " if kind == "NFS" else ":445 "
    for _ in range(300):
        if port in subprocess.run(["ss", "-ltn"], capture_output=True, text=True).stdout:
            return
        time.sleep(0.1)


def tally(path):
    """The count of the tally file beside the database (see writer_station tally)."""
    try:
        with open(path + ".TLY", "rb") as counted:
            return int.from_bytes(counted.read(4), "little")
    except FileNotFoundError:
        return 0


def writer_summary(output):
    """(changes, failed, tallied) from a tally writer's last line; None when it said none."""
    found = re.search(r"changes (\d+) long \d+ failed (\d+) .*tallied (\d+)", output or "")
    return tuple(int(n) for n in found.groups()) if found else None


def first_tally_after(path, before, seconds):
    """Seconds until the tally moves past BEFORE (a change committed), or None."""
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        if tally(path) > before:
            return time.monotonic() - start
        time.sleep(0.2)
    return None


def nfs_server_restarted(guest, title, folder, mount):
    """(c) on NFS: the server restarted while the guest holds the exclusive lock and writes, every
    node reaching the files through the server (a second guest stands for this host's nodes on
    a mount of localhost, which this host's kernel may lack): the clients reclaim their locks in
    the server's grace period, which no other lock gets through, and go on by themselves."""
    host_areas = os.path.join(folder, "AREAS")
    subprocess.run([os.path.join(tools, "writer_station"), host_areas, "2", "create", str(AREAS)], check=True)
    other = Guest(kernel, initramfs, work, name="server-host")
    try:
        code, output = other.run(f"mkdir -p /mnt/share && {mount}", timeout=120)
        seconds = 45
        for side in (guest, other):
            side.start(f"writer_station /mnt/share/AREAS 2 tally {seconds} {AREAS}", "/tmp/tally")
        for side in (guest, other):
            side.wait_for("/tmp/tally", "started", 30)
        time.sleep(8)
        before = tally(host_areas)
        stop_server("NFS")
        down = time.monotonic()
        time.sleep(2)
        start_server("NFS")
        back = first_tally_after(host_areas, tally(host_areas), 60)
        outputs = [side.wait_for("/tmp/tally", "@@EXIT", seconds + 90) for side in (guest, other)]
    finally:
        other.stop()
    summaries = [writer_summary(out) for out in outputs]
    counted = tally(host_areas)
    verdicts, whole = writing_walks_until_whole(host_areas, 30)
    print(f"     {title}: server restarted after {before} changes; a change committed "
          f"{back if back is None else round(back, 1)} s after it listened again; writers: "
          f"{[out.split('@@EXIT')[0].strip() for out in outputs]}; tally {counted}", flush=True)
    check(f"{title}: the server restarted under the guests' writers: no two at once, every change there",
          code == 0 and all(summaries) and counted == sum(s[2] for s in summaries) and
          all(s[1] == 0 and s[0] > 0 for s in summaries),
          f"mount {output.strip()[-120:]}; tally {counted}, writers {summaries}")
    check(f"{title}: the server restarted under the guests' writers: they go on by themselves, all whole",
          back is not None and whole is not None and dialog_clean(host_areas), f"walks {verdicts[-3:]}")


def smb_server_restarted_with_the_nodes_stopped(guest, title, folder):
    """(c) on SMB: Samba keeps no lock across a restart (durable handles live only while it
    runs, and not with posix locking), so the nodes are stopped before it: both hosts' writers
    end, the server restarts, and the nodes started again find all as it was, the guest's
    mount reconnected by itself."""
    host_areas = os.path.join(folder, "AREAS")
    subprocess.run([os.path.join(tools, "writer_station"), host_areas, "2", "create", str(AREAS)], check=True)
    summaries = []

    def both_write(seconds, first_alone):
        guest.start(f"writer_station /mnt/share/AREAS 2 tally {seconds} {AREAS}", "/tmp/tally")
        back = first_tally_after(host_areas, tally(host_areas), 60) if first_alone else None
        writer = host("writer_station", host_areas, "2", "tally", str(seconds), str(AREAS))
        out, _ = writer.communicate(timeout=seconds + 60)
        summaries.extend([writer_summary(out), writer_summary(guest.wait_for("/tmp/tally", "@@EXIT", seconds + 60))])
        return back

    both_write(6, False)
    stop_server("SMB")
    time.sleep(2)
    start_server("SMB")
    back = both_write(10, True)
    counted = tally(host_areas)
    verdicts, whole = writing_walks_until_whole(host_areas, 30)
    print(f"     {title}: server restarted with the nodes stopped; the guest's first change "
          f"{back if back is None else round(back, 1)} s after it listened again; writers {summaries}; "
          f"tally {counted}", flush=True)
    check(f"{title}: the server restarted with the nodes stopped: the nodes go on by themselves, every change there",
          all(summaries) and all(s[1] == 0 and s[0] > 0 for s in summaries) and
          counted == sum(s[2] for s in summaries) and back is not None and whole is not None and
          dialog_clean(host_areas), f"writers {summaries}, tally {counted}, walks {verdicts[-3:]}")


def resumed_host_writes_through_an_old_open(guest, title, folder):
    """Where a resumed host's change in flight comes from: a file the guest opened before it was
    frozen (holding a lock in the dialog file, as a writer does) is written after it resumed,
    its lease gone and this host's bytes in the file.  The write reaches the server, and the
    rest of its page as the guest had cached it with it."""
    host_areas = os.path.join(folder, "AREAS")
    subprocess.run([os.path.join(tools, "writer_station"), host_areas, "2", "create", str(AREAS)], check=True)
    probe = os.path.join(folder, "PROBE")
    with open(probe, "wb") as written:
        written.write(b"." * 64)
    guest.start(f"writer_station /mnt/share/AREAS 2 hold-exclusive 40000", "/tmp/held")
    guest.wait_for("/tmp/held", "held", 30)
    guest.run("rm -f /tmp/go; ( exec 5<>/mnt/share/PROBE; printf EARLY >&5; echo early > /tmp/probe; "
              "while [ ! -e /tmp/go ]; do sleep 0.2; done; printf LATE >&5; echo \"late $?\" >> /tmp/probe; "
              "exec 5>&-; echo \"closed $?\" >> /tmp/probe ) > /dev/null 2>&1 &")
    guest.wait_for("/tmp/probe", "early", 10)
    guest.freeze()
    start = time.monotonic()
    while time.monotonic() - start < 90 and not host_writes(host_areas):
        pass
    with open(probe, "r+b") as written:
        written.write(b"HOSTHOSTHOST")
    guest.resume()
    guest.run("touch /tmp/go")
    said = guest.wait_for("/tmp/probe", "closed", 60)
    _, log = guest.run("dmesg | grep 'lost .* locks'")
    with open(probe, "rb") as read:
        content = read.read(12)
    print(f"     {title}: resumed after the lease: the guest said {said.split()}, its kernel {log.strip()!r}; "
          f"the file begins {content!r}", flush=True)
    check(f"{title}: a resumed host's write through an open from before the freeze reaches the files, "
          f"with its cached page", "late 0" in said and "closed 0" in said and content == b"EARLYLATE...",
          f"{content!r}, {said.split()}")


def main():
    try:
        guest = Guest(kernel, initramfs, work, TAP)
    except (TimeoutError, ConnectionError) as error:
        print(f"skip the cross-host check: no guest came up within 180 s ({error})")
        return 0
    try:
        for key, title, folder, mount in SETUPS:
            if not chosen or key in chosen:
                if "share" in CASES:
                    run_setup(guest, title, folder, mount)
                if key in FAULT_SETUPS:
                    guest.run(f"mkdir -p /mnt/share && {mount}", timeout=120)
                    if "dies" in CASES:
                        guest = guest_dies_in_mid_change(guest, title, folder, mount)
                        host_writer_dies_in_mid_change(guest, title, folder)
                    if "probe" in CASES and key == "nfs":
                        resumed_host_writes_through_an_old_open(guest, title, folder)
                    if "restart" in CASES:
                        if key == "nfs":
                            nfs_server_restarted(guest, title, folder, mount)
                        else:
                            smb_server_restarted_with_the_nodes_stopped(guest, title, folder)
                    if "freeze" in CASES and key in FREEZE_SETUPS:
                        if key != "nfs":
                            guest.run("cd /; umount /mnt/share")
                            guest.run(f"mkdir -p /mnt/share && {mount.replace('10.0.2.2', '10.0.3.1')}",
                                      timeout=120)
                        guest_frozen_past_the_lease(guest, title, folder)
                    guest.run("cd /; umount -f -l /mnt/share", timeout=120)
    finally:
        guest.stop()
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


sys.exit(main())
