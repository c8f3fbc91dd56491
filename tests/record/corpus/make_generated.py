#!/usr/bin/env python3
"""Writes the corpus's generated casts: terminal edge cases (scroll regions, insertions and
deletions, erasing, wide and combining characters, the alternate screen, resizes, hidden
cursor), a flood of lines, and random bytes from a fixed seed. Deterministic."""
import json, random

def write(name, events, cols=80, rows=25):
    with open(name, "w") as f:
        f.write(json.dumps({"version": 2, "width": cols, "height": rows}) + "\n")
        for e in events:
            f.write(json.dumps(e, ensure_ascii=False) + "\n")

def timed(chunks, step=0.03, start=0.0):
    out, t = [], start
    for c in chunks:
        t += step
        out.append([round(t, 6), "o", c] if isinstance(c, str) else [round(t, 6)] + c)
    return out

E = "\x1b"
edge = [
    E + "[2J" + E + "[H" + "".join(f"row {r:02} " + chr(65 + r) * 60 + "\r\n" for r in range(24)) + "last",
    E + "[5;20r" + E + "[20;1H\n\n\nscrolled in region",
    E + "[5;1H" + E + "M" + E + "M" + "reverse index",
    E + "[r" + E + "[10;1H" + E + "[3L" + "inserted lines",
    E + "[2M" + E + "[12;10H" + E + "[5P" + E + "[4@" + "ins",
    E + "[15;5H" + E + "[1;33;44mcolour" + E + "[K" + E + "[0m" + E + "[16;40H" + E + "[1K",
    E + "[17;1H" + E + "[2K" + "tabs:\tone\ttwo\t\tthree" + E + "[3g" + E + "[17;60H" + E + "H\r\tset",
    E + "[18;75H" + "中文字" + E + "[19;79H中" + E + "[20;1He\u0301 a\u0308 combined",
    E + "[?25l" + E + "[21;1H" + "hidden cursor",
    E + "[?25h" + E + "[?1049h" + E + "[H" + E + "[2J" + "alternate screen " * 20,
    E + "[10;10H" + E + "[J",
    E + "[?1049l" + "back",
    E + "[?6h" + E + "[3;10r" + E + "[1;1Horigin mode" + E + "[?6l" + E + "[r",
    E + "[22;1H" + E + "[7;1;35m reverse bold magenta " + E + "[27;22m plain" + E + "[m",
    E + "[23;1H" + E + "[38;5;45m" + "".join(E + f"[48;5;{i}m " for i in range(16, 80)) + E + "[m",
    E + "[24;1H" + E + "[X" + E + "[10X" + E + "[3b" + E + "[25;1H" + "bottom" + E + "[S" + E + "[2T",
    E + "#8",
    E + "[H" + E + "[2J" + E + "[?7l" + "x" * 100 + E + "[?7h" + "\r\n" + "y" * 170,
    E + "c" + "after reset",
    ["r", "40x12"], "small " * 30, ["r", "80x25"], E + "[25;1Hgrown back",
    ["r", "20x5"], "tiny tiny tiny tiny tiny tiny", ["r", "80x24"], "\r\nback to 24",
    ["i", "abc\x1b[A"], ["m", "a marker"], "\x07bell\x0e\x0fshift",
]
write("edges.cast", timed(edge, 0.07))

flood = ["".join(f"{n}\r\n" for n in range(i * 400 + 1, i * 400 + 401)) for i in range(30)]
write("flood.cast", timed(flood, 0.03))

rng = random.Random(24)
alphabet = ["\x1b[", "\x1b", "\r", "\n", "\t", "\x08", ";", "m", "H", "J", "K", "L", "M", "P",
            "@", "r", "h", "l", "?", "1", "2", "3", "5", "9", "4", "7", "0", "\x1b]0;t\x07",
            "é", "─", "中", "\u0301", "x", "y", " ", "\x1b[?1049h", "\x1b[?1049l"]
rand = []
for _ in range(300):
    rand.append("".join(rng.choice(alphabet) for _ in range(rng.randint(1, 60))))
write("random.cast", timed(rand, 0.02))
write("random-small.cast", timed(rand[:120], 0.05), cols=30, rows=8)

# Typing, long idle pauses, one output event larger than any buffer.
typing = []
t = 0.0
for word in ["hello", "world", "again"]:
    for c in word:
        t += 0.15
        typing.append([round(t, 6), "i", c])
        typing.append([round(t + 0.01, 6), "o", c])
    t += 7.5
    typing.append([round(t, 6), "o", "\r\n"])
typing.append([round(t + 1, 6), "o", "".join(f"big line {i}\r\n" for i in range(10000))])
typing.append([round(t + 3, 6), "i", "\x1b"])
typing.append([round(t + 3.2, 6), "i", "\x1b[15~"])
write("typing.cast", typing)
