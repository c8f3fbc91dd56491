#!/bin/bash
# vktut's pictures, timed and weighed: the shipped sample and a generated tutorial of 200
# key stops, each exported as an animated GIF, as the PNG of its end screen and as one PNG
# a stop (--stop all); beside them a peer, svg-term-cli (an SVG renderer of asciicasts
# from npm), rendering the cast that vktut exports of the same tutorial.
# Usage: bench/pictures.sh [BIN_DIR]   (BIN_DIR holds vktut and tour.tut; default
# build/release/bin). The peer is installed with npm into BIN_DIR/../bench-peers the first
# time; without npm its rows say so.
set -euo pipefail

bin_dir=$(cd "${1:-build/release/bin}" && pwd)
vktut=$bin_dir/vktut
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rounds=5

# A tutorial of 200 key stops: an editor's window, 5 lines of 40 typed characters with the
# echo, the cursor and the column in the status line at each key, and a scroll of the
# window after each line.
make_long() {
    echo 'rect 1,1 80x25 " "'
    echo 'rectcolor 1,1 80x25 1F'
    echo 'hcolor 1,1 80 70'
    echo 'text 1,3 "NOTE  long.txt"'
    echo 'hcolor 25,1 80 30'
    echo 'text 25,2 "F1 Help   F2 Save   Esc Quit"'
    echo 'delay 9'
    local letters=abcdefghijklmnopqrstuvwxyz line i ch
    for line in 1 2 3 4 5; do
        for i in $(seq 0 39); do
            ch=${letters:$(((line * 7 + i) % 26)):1}
            echo "key $ch"
            echo "text $((line + 2)),$((i + 3)) \"$ch\""
            echo "cursor $((line + 2)),$((i + 4))"
            printf 'text 1,68 "Col %-3d"\n' $((i + 2))
            echo "delay 2"
        done
        echo "move 3040 from 4,1 to 3,1"
        echo "delay 3"
    done
}

# The best wall time in milliseconds of `rounds` runs of a command.
best_ms() {
    local best=999999999 start end ms
    for _ in $(seq "$rounds"); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        ((ms < best)) && best=$ms
    done
    echo "$best"
}

size_of() { du -cb "$@" | tail -1 | cut -f1; }

peer_dir=$bin_dir/../bench-peers
svg_term=$peer_dir/node_modules/.bin/svg-term
if [ ! -x "$svg_term" ] && command -v npm >/dev/null; then
    mkdir -p "$peer_dir"
    npm install --prefix "$peer_dir" --no-audit --no-fund --silent svg-term-cli@2.1.1 >/dev/null 2>&1 || true
fi

make_long >"$work/long.vkt"
"$vktut" build "$work/long.vkt" -o "$work/long.tut"
cp "$bin_dir/tour.tut" "$work/tour.tut"

printf '%-8s %-26s %9s %11s %7s\n' tutorial output ms bytes frames
for t in tour long; do
    tut=$work/$t.tut
    "$vktut" export -o "$work/$t.cast" "$tut"
    ms=$(best_ms "$vktut" export --force --format gif -o "$work/$t.gif" "$tut")
    frames=$(grep -c . <(LC_ALL=C grep -ao $'\x21\xf9\x04' "$work/$t.gif") || true)
    printf '%-8s %-26s %9s %11s %7s\n' "$t" "vktut gif" "$ms" "$(size_of "$work/$t.gif")" "$frames"
    ms=$(best_ms "$vktut" export --force --format png -o "$work/$t.png" "$tut")
    printf '%-8s %-26s %9s %11s\n' "$t" "vktut png (end)" "$ms" "$(size_of "$work/$t.png")"
    mkdir -p "$work/$t-stops"
    ms=$(best_ms "$vktut" export --force --format png --stop all -o "$work/$t-stops/s.png" "$tut")
    count=$(find "$work/$t-stops" -name '*.png' | wc -l)
    printf '%-8s %-26s %9s %11s\n' "$t" "vktut png --stop all ($count)" "$ms" "$(size_of "$work/$t-stops"/*.png)"
    ms=$(best_ms "$vktut" export --force --format svg -o "$work/$t.svg" "$tut")
    printf '%-8s %-26s %9s %11s\n' "$t" "vktut svg (end)" "$ms" "$(size_of "$work/$t.svg")"
    printf '%-8s %-26s %9s %11s\n' "$t" "cast (what the peer reads)" "-" "$(size_of "$work/$t.cast")"
    if [ -x "$svg_term" ]; then
        ms=$(best_ms "$svg_term" --in "$work/$t.cast" --out "$work/$t-peer.svg")
        printf '%-8s %-26s %9s %11s\n' "$t" "svg-term-cli (animated svg)" "$ms" "$(size_of "$work/$t-peer.svg")"
    else
        printf '%-8s %-26s %9s\n' "$t" "svg-term-cli" "not installed (needs npm)"
    fi
done
