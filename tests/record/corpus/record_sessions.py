#!/usr/bin/env python3
"""Records scripted sessions of real programs as asciicast v2 files: the corpus that the
recorder's output is checked against (tests/record/corpus_test.cpp). The casts are kept in
the repository; run this only to make new ones (the programs' output differs by version)."""
import os, pty, select, signal, struct, sys, termios, fcntl, time, json, random

ROWS, COLS = 25, 80

def record(name, argv, keys, settle=0.4, env_extra=None, rows=ROWS, cols=COLS):
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   PS1="\\[\\e[1;32m\\]demo\\[\\e[0m\\]:\\[\\e[1;34m\\]~\\[\\e[0m\\]$ ",
                   HOME="/tmp/corpus-home", LESSHISTFILE="-")
        env.pop("COLUMNS", None); env.pop("LINES", None)
        if env_extra: env.update(env_extra)
        os.makedirs("/tmp/corpus-home", exist_ok=True)
        os.chdir("/tmp/corpus-home")
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    events, start = [], time.monotonic()
    def pump(seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0: return True
            r, _, _ = select.select([fd], [], [], left)
            if not r: continue
            try: data = os.read(fd, 65536)
            except OSError: return False
            if not data: return False
            events.append([round(time.monotonic() - start, 6), "o", data.decode("utf-8", "replace")])
    pump(settle)
    for k, pause in keys:
        events.append([round(time.monotonic() - start, 6), "i", k])
        os.write(fd, k.encode())
        if not pump(pause): break
    else:
        pump(1.0)
    try: os.kill(pid, signal.SIGHUP)
    except ProcessLookupError: pass
    os.waitpid(pid, 0)
    with open(name, "w") as f:
        f.write(json.dumps({"version": 2, "width": cols, "height": rows}) + "\n")
        for e in events: f.write(json.dumps(e, ensure_ascii=False) + "\n")

def typed(text, pause=0.06):
    return [(c, pause) for c in text]

def main():
    os.makedirs("/tmp/corpus-home", exist_ok=True)
    with open("/tmp/corpus-home/notes.txt", "w") as f:
        for i in range(1, 301):
            f.write(f"line {i:3}: the quick brown fox jumps over the lazy dog {'x' * (i % 37)}\n")
    with open("/tmp/corpus-home/prog.c", "w") as f:
        f.write('#include <stdio.h>\n\n/* a comment */\nint main(void) {\n'
                + "".join(f'    printf("%d: \\u2500\\u2502 caf\\u00e9\\n", {i});\n' for i in range(60))
                + "    return 0;\n}\n")
    record("vim.cast", ["vim", "-u", "NONE", "-N", "-c", "syntax on", "-c", "set number",
                        "prog.c"],
           typed("30j") + typed("ddp") + typed("Ohello there\x1b", 0.05) + typed(":split\r", 0.1)
           + [("\x06", 0.3), ("\x02", 0.3), ("\x17j", 0.2)] + typed("Gdgg", 0.1) + typed("u", 0.2)
           + typed(":q!\r", 0.1) + typed(":q!\r", 0.3))
    record("less.cast", ["less", "-R", "notes.txt"],
           [(" ", 0.2), (" ", 0.2), ("b", 0.2), ("j", 0.1), ("j", 0.1), ("k", 0.1)]
           + typed("/fox 2\r", 0.08) + [("n", 0.2), ("G", 0.3), ("g", 0.3), ("q", 0.3)])
    record("shell.cast", ["bash", "--norc", "-i"],
           typed("ls --color=always -l /usr/bin | head -40\r", 0.03)
           + typed("printf '\\e[31mred \\e[1;32mbold green \\e[7mreverse\\e[0m \\e[5mblink\\e[0m\\n'\r", 0.02)
           + typed("printf '\\e[38;5;208m256 \\e[38;2;10;200;30m24-bit\\e[48;5;17m bg\\e[0m\\n'\r", 0.02)
           + typed("seq 1 3000\r", 0.02) + [("\r", 0.5)]
           + typed("printf '┌──┐ 中文 é e\\u0301 \\t tab\\n└──┘\\n'\r", 0.02)
           + typed("exit\r", 0.3))
    record("top.cast", ["top", "-d", "0.5"], [("", 1.6), ("1", 0.6), ("q", 0.4)])
    record("tmux.cast", ["tmux", "-L", "corpus", "-f", "/dev/null", "new-session"],
           [("", 0.8)] + typed("seq 1 100\r", 0.03) + [("\x02", 0.1), ("%", 0.5)]
           + typed("ls -la /\r", 0.03) + [("\x02", 0.1), ('"', 0.5)] + typed("exit\r", 0.4)
           + typed("exit\r", 0.4) + typed("exit\r", 0.6))
    record("man.cast", ["man", "bash"], [(" ", 0.3), (" ", 0.3), ("G", 0.5), ("q", 0.3)],
           env_extra={"MANPAGER": "less", "GROFF_NO_SGR": ""})

if __name__ == "__main__":
    main()
