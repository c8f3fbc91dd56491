#!/bin/sh
# Every figure measured beside what a user would pick instead, in one run: the recorder,
# the importer and the waits (recording_bench.py), then the exported cast and the page
# (page_bench.sh).
#   bench/peers.sh [BIN_DIR] [ROUNDS]   # default build/release/bin, 3 rounds
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-build/release/bin}
python3 "$here/recording_bench.py" "$bin" --rounds "${2:-3}"
"$here/page_bench.sh" "$bin"
