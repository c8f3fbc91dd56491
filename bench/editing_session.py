#!/usr/bin/env python3
"""A cast of an editing session as a terminal recorder writes one, for page_bench.sh:
    bench/editing_session.py OUT.cast [MINUTES]
A coloured full-screen editor: a redraw of the whole screen now and then, keys typed at a
person's pace, each an "i" event and its echo with the status line's column."""
import json
import random
import sys

def main():
    out = sys.argv[1]
    minutes = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    rng = random.Random(24)
    words = ["int", "return", "while", "for", "count", "value", "if", "else", "print", "total"]
    t = 0.0
    with open(out, "w") as f:
        def event(code, data):
            f.write(json.dumps([round(t, 6), code, data]) + "\n")
        f.write(json.dumps({"version": 2, "width": 80, "height": 25, "env": {"TERM": "xterm-256color"}}) + "\n")
        row, col = 1, 1
        while t < minutes * 60:
            # A redraw: a coloured listing and the status line.
            t += rng.uniform(0.2, 1.0)
            lines = ["\x1b[H\x1b[2J"]
            for r in range(1, 25):
                lines.append(f"\x1b[{r};1H\x1b[33m{r:3} \x1b[0m\x1b[1;34m" + rng.choice(words) +
                             "\x1b[0m " + " ".join(rng.choice(words) for _ in range(rng.randint(2, 9))))
            lines.append("\x1b[25;1H\x1b[7m notes.c" + " " * 60 + "1,1   \x1b[0m\x1b[1;5H")
            event("o", "".join(lines))
            row, col = 1, 5
            for _ in range(rng.randint(20, 200)):
                c = rng.choice("abcdefghijklmnopqrstuvwxyz   ")
                t += rng.uniform(0.03, 0.1)
                event("i", c)
                col += 1
                if col > 79:
                    row, col = row % 24 + 1, 5
                t += 0.002
                event("o", c + f"\x1b[25;70H\x1b[7m{row},{col - 4}   \x1b[0m\x1b[{row};{col}H")

main()
