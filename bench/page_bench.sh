#!/bin/sh
# The exported cast and page against the session's own cast and the stock web player:
#   bench/page_bench.sh BUILD_BIN_DIR [SESSION.cast]
# SESSION.cast is imported (vktut import), exported as a cast and a page; the stock page
# is the web player alone with SESSION.cast inline. Prints sizes, export time and memory,
# the pages' load time and heap, and the time each takes to seek to the last stop (the
# stock player to the session's last typed key) (bench/page_load.cjs, headless Chromium).
# Without SESSION.cast, a 10-minute editing session is made (bench/editing_session.py).
set -eu
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
session=${2:-$work/session.cast}
[ -e "$session" ] || python3 "$here/editing_session.py" "$session" 10
"$bin/vktut" import --force -o "$work/s.tut" "$session" >/dev/null
/usr/bin/time -f "export cast: %e s, %M KB peak" "$bin/vktut" export --force -o "$work/s.cast" "$work/s.tut"
/usr/bin/time -f "export html: %e s, %M KB peak" "$bin/vktut" export --force --format html -o "$work/s.html" "$work/s.tut"
python3 - "$session" "$bin/web" "$work/stock.html" <<'PY'
import sys
cast = open(sys.argv[1]).read().replace("</", "<\\/")
web = sys.argv[2]
css = open(web + "/asciinema-player.css").read()
js = open(web + "/asciinema-player.min.js").read()
open(sys.argv[3], "w").write(
    '<!DOCTYPE html><html><head><meta charset="utf-8"><style>' + css + '</style></head><body>'
    '<div id="screen"></div><script type="application/x-asciicast" id="cast">' + cast + '</script>'
    '<script>' + js + '</script><script>window.player = AsciinemaPlayer.create({data: document.getElementById("cast")'
    '.textContent}, document.getElementById("screen"), {autoPlay: true, pauseOnMarkers: true, '
    'controls: false, fit: "width"});</script></body></html>')
PY
echo "sizes: session $(stat -c %s "$session"), exported cast $(stat -c %s "$work/s.cast"), page $(stat -c %s "$work/s.html"), stock page $(stat -c %s "$work/stock.html")"
last_key=$(python3 -c 'import json, sys
print(max(json.loads(l)[0] for l in list(open(sys.argv[1]))[1:] if json.loads(l)[1] == "i"))' "$session")
stops=$(grep -c '^\[[0-9.]*, *"m",' "$work/s.cast" || true)
node "$here/page_load.cjs" "$here/../src/export/web/node_modules/puppeteer-core" "$last_key" "$stops" "$work/stock.html" "$work/s.html"
