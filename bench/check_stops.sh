#!/bin/bash
# vkrec --check on a tutorial of 200 stops against a fast program: what a stop costs beyond
# the program's own work, in wall time and in vkrec's processor time.
#  - the tutorial: 40 lines of four letters and Enter typed into cat (200 keys), recorded
#    with vkrec --keys-from from a key script;
#  - the check of it against cat, and the check of a tutorial of one stop (start-up, the
#    first screen and the end), the best of ROUNDS runs each; a stop costs
#    (check of 200 - check of 1) / 199;
#  - the program's own: the same 200 keys fed to cat through a pipe, over 200.
# Usage: bench/check_stops.sh [BIN_DIR] [ROUNDS]   (default build/release/bin, 5)
set -euo pipefail

bin_dir=$(cd "${1:-build/release/bin}" && pwd)
rounds=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for ((line = 1; line <= 40; line++)); do printf 'key a\nkey b\nkey c\nkey d\nkey Enter\n'; done > many.txt
printf 'key a\n' > one.txt
for t in many one; do
    "$bin_dir/vktut" build $t.txt -o $t-keys.tut
    "$bin_dir/vkrec" --keys-from $t-keys.tut -o $t.tut --settle 100 -- cat </dev/null 2>/dev/null
done

# Seconds of wall, user and system time of the best run (by wall time) of a command.
best() {
    local best_wall="" line
    for ((i = 0; i < rounds; i++)); do
        line=$(/usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null </dev/null | tail -1)
        if [ -z "$best_wall" ] || awk -v a="${line%% *}" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
            best_wall=${line%% *}
            best_line=$line
        fi
    done
    echo "$best_line"
}

read -r many_wall many_user many_sys < <(best "$bin_dir/vkrec" --check many.tut -- cat)
read -r one_wall one_user one_sys < <(best "$bin_dir/vkrec" --check one.tut -- cat)
for ((line = 1; line <= 40; line++)); do printf 'abcd\n'; done > input.txt
own=$( { /usr/bin/time -f '%e' cat input.txt >/dev/null; } 2>&1 | tail -1)

awk -v mw="$many_wall" -v mu="$many_user" -v ms="$many_sys" -v ow="$one_wall" -v ou="$one_user" \
    -v os="$one_sys" -v own="$own" 'BEGIN {
    printf "check of 200 stops: %.3f s wall, %.3f s processor; of 1 stop: %.3f s wall, %.3f s processor\n",
           mw, mu + ms, ow, ou + os
    printf "a stop: %.2f ms wall, %.3f ms of vkrec'\''s processor time; the program'\''s own: %.4f ms\n",
           (mw - ow) / 199 * 1000, (mu + ms - ou - os) / 199 * 1000, own / 200 * 1000
}'
