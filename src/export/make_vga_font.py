#!/usr/bin/env python3
"""Writes vga_font_glyphs.inc: the 256 glyphs of code page 437, 8 x 16 pixels each, from
the PC's own VGA font as Debian's console-data ships it (default8x16.psf.gz, the VGA's
8 x 16 character generator with a Unicode table). Each byte's glyph is found through the
font's Unicode table by the code point src/pc/cp437.cpp gives that byte, so the pictures
draw what the terminal shows. Run it again only when the font or the code page changes:
  python3 src/export/make_vga_font.py [FONT.psf.gz]
"""
import gzip
import pathlib
import re
import struct
import sys

here = pathlib.Path(__file__).resolve().parent
font = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/consolefonts/default8x16.psf.gz")
data = gzip.open(font).read()

# PSF1: magic 36 04, mode (bit 0: 512 glyphs, bit 1: a Unicode table follows), height.
if data[:2] != b"\x36\x04":
    sys.exit(f"{font}: not a PSF1 font")
mode, height = data[2], data[3]
count = 512 if mode & 1 else 256
if height != 16 or not mode & 2:
    sys.exit(f"{font}: needs 16 lines a glyph and a Unicode table")
bitmaps = data[4 : 4 + count * height]
table = data[4 + count * height :]

# The table: for each glyph, little-endian code points up to FFFF (FFFE starts sequences,
# which name no single character and are passed over).
glyph_of = {}
glyph, i, in_sequence = 0, 0, False
while glyph < count and i + 2 <= len(table):
    (u,) = struct.unpack_from("<H", table, i)
    i += 2
    if u == 0xFFFF:
        glyph, in_sequence = glyph + 1, False
    elif u == 0xFFFE:
        in_sequence = True
    elif not in_sequence:
        glyph_of.setdefault(u, glyph)

source = (here / "../pc/cp437.cpp").read_text()
block = source[source.index("glyphs = {") : source.index("};", source.index("glyphs = {"))]
codes = [int(c, 16) for c in re.findall(r"0x([0-9A-F]{4})", block)]
if len(codes) != 256:
    sys.exit("src/pc/cp437.cpp: expected 256 code points")

lines = [
    "// Made by make_vga_font.py from " + font.name + " (the VGA's 8 x 16 font): do not edit.",
    "// One row of 16 bytes a glyph, the top line first, bit 7 the leftmost pixel.",
]
for byte, code in enumerate(codes):
    if code not in glyph_of:
        sys.exit(f"{font}: no glyph for U+{code:04X} (byte {byte:02X}h)")
    g = glyph_of[code]
    rows = bitmaps[g * height : (g + 1) * height]
    lines.append("{" + ", ".join(f"0x{b:02X}" for b in rows) + f"}},  // {byte:02X}h U+{code:04X}")
(here / "vga_font_glyphs.inc").write_text("\n".join(lines) + "\n")
