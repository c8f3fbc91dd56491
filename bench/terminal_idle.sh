#!/bin/bash
# Measures the terminal host in tmux:
#  1. processor time of vkedit waiting at a stop for 10 s (should stay under 1% of a core);
#  2. wall time of 182 delay records replayed between two stops (10.0 s, within 2 ticks).
# Usage: bench/terminal_idle.sh [BIN_DIR]   (BIN_DIR holds vkedit, vktut and vkedit.VK;
# default build/bin)
set -euo pipefail

bin_dir=$(cd "${1:-build/bin}" && pwd)
work=$(mktemp -d)
socket="vkedit-bench-$$"
tm() { tmux -L "$socket" "$@"; }
cleanup() { tm kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

wait_for() {  # text [timeout seconds]
    local deadline=$((SECONDS + ${2:-10}))
    until tm capture-pane -p | grep -qF -- "$1"; do
        if ((SECONDS >= deadline)); then
            echo "timed out waiting for: $1" >&2
            tm capture-pane -p >&2
            exit 1
        fi
        sleep 0.01
    done
}

cat > "$work/bench.vkt" <<'TUT'
text 1,1 "ready"
key a
delay 182
text 1,1 "done "
key b
TUT
"$bin_dir/vktut" build "$work/bench.vkt" -o "$work/bench.tut" >/dev/null

tm -f /dev/null new-session -d -x 80 -y 25 -c "$work" "env PS1='$ ' bash --norc --noprofile"
tm set-option -g status off
tm send-keys "exec $bin_dir/vkedit ./bench.tut" Enter
wait_for "Change password? (y/n):"
tm send-keys n
wait_for "ready"
wait_for "<a>"
pid=$(tm display-message -p '#{pane_pid}')

# 1. Processor time while waiting at the stop (schedstat: nanoseconds on a processor).
cpu_ns() { cut -d' ' -f1 "/proc/$pid/schedstat"; }
start_cpu=$(cpu_ns)
start_wall=$EPOCHREALTIME
sleep 10
end_cpu=$(cpu_ns)
end_wall=$EPOCHREALTIME
python3 - "$start_cpu" "$end_cpu" "$start_wall" "$end_wall" <<'PY'
import sys
c0, c1, w0, w1 = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
cpu = (c1 - c0) / 1e9
print(f"waiting at a stop: {cpu * 1000:.1f} ms of processor time in {w1 - w0:.1f} s "
      f"= {100 * cpu / (w1 - w0):.3f}% of a core")
PY

# 2. 182 delay records: from the key that passes the first stop to the second stop's screen.
t0=$EPOCHREALTIME
tm send-keys a
until tm capture-pane -p | grep -qF "done"; do sleep 0.005; done
t1=$EPOCHREALTIME
python3 - "$t0" "$t1" <<'PY'
import sys
t0, t1 = float(sys.argv[1]), float(sys.argv[2])
tick = 65536 / 1193182
elapsed = t1 - t0
print(f"182 delay records: {elapsed:.3f} s (182 ticks are {182 * tick:.3f} s; "
      f"off by {(elapsed - 182 * tick) / tick:+.2f} ticks)")
PY
tm send-keys b
