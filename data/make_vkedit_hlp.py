#!/usr/bin/env python3
"""Writes vkedit.HLP: the help screen shown while the hotkey is held.

25 rows of 80 characters in code page 437, each followed by CR LF. Run it from any
folder; it writes the file beside itself.
"""
import pathlib

WIDTH, HEIGHT = 80, 25
INNER = WIDTH - 2

TITLE = " vkedit: local commands "
FOOT = " Press the key of a command "

BODY = [
    "",
    "  Markers, put in front of the current step",
    "",
    "     (          ignore delays: from here on the pauses are not waited for",
    "     )          use delays: from here on the recorded pauses count again",
    "     [          automatic keys: from here on the keys play by themselves",
    "     ]          single keys: from here on each key waits for a key press",
    "",
    "  Commentary",
    "",
    "     C          write a commentary box here with the text editor",
    "     E          the same, asking for the editor's names first",
    "     D          delete the commentary box that is shown",
    "",
    "  The run",
    "",
    "     U          undo keys: go back to an earlier step",
    "     F9         shell: a command shell; type exit to come back",
    "     Alt-X F10  exit menu: keep or abandon the rest of the tutorial",
    "     Esc        back to the tutorial, nothing changed",
    "",
]
NOTE = "  Arrow keys move a commentary box that is shown."


def framed(text):
    return "\u2551" + text.ljust(INNER) + "\u2551"


def border(left, fill, right, label):
    side = INNER - len(label)
    return left + fill * (side // 2) + label + fill * (side - side // 2) + right


rows = [border("\u2554", "\u2550", "\u2557", TITLE)]
rows += [framed(line) for line in BODY]
rows.append(border("\u255f", "\u2500", "\u2562", ""))
rows.append(framed(NOTE))
rows.append(border("\u255a", "\u2550", "\u255d", FOOT))

assert len(rows) == HEIGHT, len(rows)
for row in rows:
    assert len(row) == WIDTH, (len(row), row)

data = b"".join(row.encode("cp437") + b"\r\n" for row in rows)
pathlib.Path(__file__).with_name("vkedit.HLP").write_bytes(data)
