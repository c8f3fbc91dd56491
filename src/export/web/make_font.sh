#!/usr/bin/env bash
# Makes cp437.woff2: DejaVu Sans Mono cut down to the 256 glyphs of code page 437 as the
# PC shows them (the code points src/pc/cp437.cpp lists), renamed as its licence asks of a
# changed font. Needs Debian's fonts-dejavu-core, fonttools and python3-brotli; run it
# again only when the glyph list changes.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
codes=$(grep -o '0x[0-9A-F]\{4\}' ../../../src/pc/cp437.cpp | sort -u | sed 's/^0x/U+/' | paste -sd, -)
pyftsubset "$font" --unicodes="$codes" --flavor=woff2 --output-file=cp437.woff2 \
    --name-IDs='*' --no-hinting --desubroutinize
/usr/bin/python3 - <<'PY'
from fontTools.ttLib import TTFont
f = TTFont("cp437.woff2")
for record in f["name"].names:
    if record.nameID in (1, 3, 4, 6, 16):
        record.string = "vkedit cp437" if record.nameID != 6 else "vkedit-cp437"
f.save("cp437.woff2")
PY
