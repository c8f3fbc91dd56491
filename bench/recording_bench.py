#!/usr/bin/env python3
"""The recorder, the importer and the waits beside what a user would pick instead, in one
run (best of several interleaved rounds; each command after a sync; each round writes a
fresh file):

  floods   vkrec, asciinema rec and script on `seq 1 2000000` and on `cat` of 100 MB of
           text, each in a pseudo-terminal of 80 x 25 that is read as fast as it writes:
           wall time, processor time, peak memory, size of what it wrote
  import   vktut import against asciinema cat on an hour's cast and on one of 109 MB
           (both generated): time, peak memory
  wakeups  voluntary context switches a second over 10 s: vkedit and vkplay waiting at a
           stop, vkrec and asciinema rec recording a program that writes nothing

Usage: bench/recording_bench.py [BIN_DIR] [--rounds N] [--only floods,import,wakeups]
(BIN_DIR holds vkrec, vktut, vkedit, vkplay; default build/release/bin). Needs asciinema
and script (util-linux)."""
import argparse, json, os, pty, random, resource, select, shutil, signal, struct, subprocess
import sys, tempfile, termios, fcntl, time

def in_pty(argv, cwd, keys=(), env=None, watch=None):
    """Runs argv in a pseudo-terminal of 80 x 25, reading all it writes. keys: (after seconds,
    bytes) to type. watch(pid) is called once while it runs. Returns wall, cpu, peak KiB."""
    os.sync()
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execvpe(argv[0], argv, dict(os.environ, **(env or {})))
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    pending = list(keys)
    watched = False
    while True:
        if pending and time.monotonic() - start >= pending[0][0]:
            os.write(fd, pending.pop(0)[1])
        if watch and not watched and not pending:
            watched = True
            watch(pid)
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                if not os.read(fd, 1 << 16):
                    break
            except OSError:
                break
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            break
    if not done:
        _, status, usage = os.wait4(pid, 0)
    wall = time.monotonic() - start
    os.close(fd)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss

def best(rows):
    return min(rows, key=lambda r: r[0])

def floods(bins, work, rounds):
    big = os.path.join(work, "100mb.txt")
    if not os.path.exists(big):
        rng = random.Random(1)
        words = [w * rng.randint(1, 3) for w in "the quick brown fox jumps over lazy dog".split()]
        with open(big, "w") as f:
            line_no = 0
            while f.tell() < 100_000_000:
                line_no += 1
                f.write(f"{line_no}: " + " ".join(rng.choice(words) for _ in range(10)) + "\n")
    programs = {"seq": "seq 1 2000000", "cat": f"cat {big}"}
    recorders = {
        "vkrec": lambda cmd, out: [bins + "/vkrec", "--force", "-o", out, "--", "sh", "-c", cmd],
        "asciinema rec": lambda cmd, out: ["asciinema", "rec", "-q", "--overwrite", "-c", cmd, out],
        "script": lambda cmd, out: ["script", "-q", "-c", cmd, out],
    }
    print("## floods (best of %d)" % rounds)
    print("| program | recorder | wall s | processor s | peak MiB | file |")
    print("|---|---|---|---|---|---|")
    for prog, cmd in programs.items():
        results = {name: [] for name in recorders}
        for r in range(rounds):
            for name, argv in recorders.items():
                out = os.path.join(work, f"flood-{prog}-{name.split()[0]}-{r}.out")
                wall, cpu, rss = in_pty(argv(cmd, out), work)
                results[name].append((wall, cpu, rss, os.path.getsize(out)))
                os.unlink(out)
        for name, rows in results.items():
            w, c, m, s = best(rows)
            cpu = min(row[1] for row in rows)
            print(f"| {prog} | {name} | {w:.2f} | {cpu:.2f} | {m / 1024:.1f} | {s / 1e6:.3f} MB |")
    print()

def make_hour_cast(path):
    """An hour of a shell session: typing, short outputs, a listing now and then, pauses."""
    rng = random.Random(2)
    t = 0.0
    with open(path, "w") as f:
        f.write(json.dumps({"version": 2, "width": 80, "height": 25}) + "\n")
        while t < 3600:
            for c in rng.choice(["ls -l", "git status", "make", "vim notes.txt", "cat log"]):
                t += rng.uniform(0.08, 0.3)
                f.write(json.dumps([round(t, 6), "i", c]) + "\n")
                f.write(json.dumps([round(t + 0.002, 6), "o", c]) + "\n")
            t += 0.2
            f.write(json.dumps([round(t, 6), "o", "\r\n"]) + "\n")
            for _ in range(rng.randint(1, 30)):
                t += rng.uniform(0.001, 0.05)
                line = "\x1b[01;34m" + "dir" + "\x1b[0m " + " ".join(
                    rng.choice(["alpha", "beta", "gamma", "delta"]) for _ in range(8))
                f.write(json.dumps([round(t, 6), "o", line + "\r\n"]) + "\n")
            t += rng.uniform(0.5, 6)
            f.write(json.dumps([round(t, 6), "o", "\x1b[1;32m$\x1b[0m "]) + "\n")

def make_cat_cast(path, size):
    """asciinema's recording of a cat of text: output in pieces as a terminal reads them."""
    rng = random.Random(3)
    t, n = 0.0, 0
    with open(path, "w") as f:
        f.write(json.dumps({"version": 2, "width": 80, "height": 25}) + "\n")
        while f.tell() < size:
            lines = []
            for _ in range(rng.randint(50, 200)):
                n += 1
                lines.append(f"{n}: " + "lorem ipsum dolor sit amet " * rng.randint(1, 2) + "\r\n")
            t += rng.uniform(0.0002, 0.002)
            f.write(json.dumps([round(t, 6), "o", "".join(lines)]) + "\n")

def run_alone(argv):
    os.sync()
    start = time.monotonic()
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit(f"failed: {' '.join(argv)}: {p.stderr.read().decode()}")
    return time.monotonic() - start, usage.ru_maxrss

def imports(bins, work, rounds):
    casts = {"an hour's session": os.path.join(work, "hour.cast"),
             "109 MB of cat": os.path.join(work, "cat109.cast")}
    if not os.path.exists(casts["an hour's session"]):
        make_hour_cast(casts["an hour's session"])
    if not os.path.exists(casts["109 MB of cat"]):
        make_cat_cast(casts["109 MB of cat"], 109_000_000)
    print("## import (best of %d)" % rounds)
    print("| cast | size | vktut import s | MiB | asciinema cat s | MiB | ratio |")
    print("|---|---|---|---|---|---|---|")
    for name, path in casts.items():
        ours, theirs = [], []
        for r in range(rounds):
            out = os.path.join(work, f"import-{r}.tut")
            ours.append(run_alone([bins + "/vktut", "import", "--force", "-o", out, path]))
            os.unlink(out)
            # asciinema cat writes to a terminal (it opens /dev/tty): one read as fast as it writes.
            wall, _, rss = in_pty(["asciinema", "cat", path], work)
            theirs.append((wall, rss))
        o, t = best(ours), best(theirs)
        print(f"| {name} | {os.path.getsize(path) / 1e6:.1f} MB | {o[0]:.2f} | {o[1] / 1024:.1f} | "
              f"{t[0]:.2f} | {t[1] / 1024:.1f} | {o[0] / t[0]:.2f} |")
    print()

def switches(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
    return 0

def wakeups(bins, work):
    seconds = 10
    tut_text = 'text 1,1 "ready"\nkey a\ntext 1,1 "done "\nkey b\n'
    with open(os.path.join(work, "stop.vkt"), "w") as f:
        f.write(tut_text)
    subprocess.run([bins + "/vktut", "build", "--force", "-o", os.path.join(work, "stop.tut"),
                    os.path.join(work, "stop.vkt")], check=True, capture_output=True)
    figures = []

    def measure(label):
        def watch(pid):
            time.sleep(1.5)
            before = switches(pid)
            time.sleep(seconds)
            figures.append((label, (switches(pid) - before) / seconds))
            os.kill(pid, signal.SIGTERM)
        return watch

    # vkedit: no to the password question, then the stop; vkplay goes to the stop at once.
    # vkplay at a stop still reads its menu key at the start: Space starts the replay.
    in_pty([bins + "/vkedit", "./stop.tut"], work, keys=[(1.0, b"n")], watch=measure("vkedit at a stop"))
    in_pty([bins + "/vkplay", "./stop.tut"], work, keys=[(1.0, b" ")], watch=measure("vkplay at a stop"))
    in_pty([bins + "/vkrec", "--force", "-o", "idle.tut", "--", "sleep", "60"], work,
           keys=[(0.5, b"")], watch=measure("vkrec recording an idle program"))
    in_pty(["asciinema", "rec", "-q", "--overwrite", "-c", "sleep 60", "idle.cast"], work,
           keys=[(0.5, b"")], watch=measure("asciinema rec recording an idle program"))
    print(f"## wakeups (voluntary context switches a second over {seconds} s)")
    print("| program | wakeups a second |")
    print("|---|---|")
    for label, rate in figures:
        print(f"| {label} | {rate:.1f} |")
    print()

def main():
    a = argparse.ArgumentParser()
    a.add_argument("bin_dir", nargs="?", default="build/release/bin")
    a.add_argument("--rounds", type=int, default=3)
    a.add_argument("--only", default="floods,import,wakeups")
    args = a.parse_args()
    bins = os.path.abspath(args.bin_dir)
    for tool in ("asciinema", "script"):
        if not shutil.which(tool):
            sys.exit(f"recording_bench: {tool} is needed (apt-get install asciinema util-linux)")
    work = os.environ.get("VKEDIT_BENCH_DIR") or tempfile.mkdtemp(prefix="vkedit-rec-bench-")
    only = args.only.split(",")
    if "floods" in only: floods(bins, work, args.rounds)
    if "import" in only: imports(bins, work, args.rounds)
    if "wakeups" in only: wakeups(bins, work)

if __name__ == "__main__":
    main()
