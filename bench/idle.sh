#!/bin/bash
# Idle: quelvar.exe with the engine stand-in, whose page stays clean after its
# first paint, beside bare_window.exe running just the two 30 ms timers an
# idle program keeps. Both run at once, and are measured over the same
# windows of QV_BENCH_IDLE_SECONDS (default 10), QV_BENCH_IDLE_ROUNDS times
# (default 3), so that the machine's other load weighs on both alike: the CPU
# time of each Wine process (all its threads, in nanoseconds from the
# scheduler's own accounting, /proc/PID/task/*/schedstat) as a share of one
# core, their ratio in each window, and the median of the ratios. Also the
# stand-in's wkePaint calls (from its call log, QV_WKE_LOG): an idle page
# must cause none, so no composition either; and, for reference (no budget),
# the wineserver's CPU, which the two programs share.
#
#   bench/idle.sh [SECONDS]
# Environment: see bench/lib.sh; QV_BENCH_LAUNCH_TIMEOUT (default 30),
# QV_BENCH_IDLE_ROUNDS (default 3).
. "$(dirname "$0")/lib.sh"

IDLE_S=${1:-${QV_BENCH_IDLE_SECONDS:-10}}
ROUNDS=${QV_BENCH_IDLE_ROUNDS:-3}
LIMIT=${QV_BENCH_LAUNCH_TIMEOUT:-30}
PROG=$BENCH_BUILD/quelvar.exe
BARE=$BENCH_BUILD/bare_window.exe
LOG=$BENCH_WORK/wke.log

bench_require "$PROG" "$BARE" "$BENCH_BUILD/wke.dll"
bench_setup
echo "== idle: quelvar.exe and bare_window.exe --timers side by side, $ROUNDS windows of ${IDLE_S}s"
bench_machine

count_paints() { grep -c '^wkePaint' "$LOG" 2>/dev/null || true; }
count_lines() { if [ -f "$LOG" ]; then wc -l <"$LOG"; else echo 0; fi; }

# The wineserver of this prefix: the process whose working folder is the
# prefix's server folder, .../server-DEV-INODE (the prefix's device and inode in hex).
server_pid() {
    local dir p
    dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
    for p in /proc/[0-9]*; do
        case "$(readlink "$p/cwd" 2>/dev/null)" in
        */"$dir") echo "${p#/proc/}"; return 0 ;;
        esac
    done
    return 1
}

# percent NS US: NS of CPU time over US of wall time, as a share of one core.
percent() { awk -v ns="$1" -v us="$2" 'BEGIN {printf "%.3f", ns / (us * 1000) * 100}'; }
# ---- the program
bench_launch "$PROG" Quelvar "$LIMIT" QV_WKE_LOG="$LOG"
if [ -z "$DRIVE_WIN" ]; then
    drive_close "$DRIVE_PID" ""
    echo "quelvar.exe: DID NOT START — no visible window titled /Quelvar/ within ${LIMIT}s" \
        "(exit code $DRIVE_CLOSE_RC)"
    [ -s "$DRIVE_OUT" ] && tail -n 15 "$DRIVE_OUT" | sed 's/^/    | /'
    exit 3
fi
PROG_PID=$DRIVE_PID PROG_WIN=$DRIVE_WIN
prog=$(drive_program_pid "$DRIVE_PID" "$DRIVE_EXE" "$DRIVE_WIN") || prog=$DRIVE_PID
echo "window mapped after $((DRIVE_US / 1000)) ms; Wine process $prog"

# Drawn: the first wkePaint, then no new call for a second (at most 15 s).
t=300
while [ "$(count_paints)" = 0 ] && [ $t -gt 0 ] && drive_alive "$PROG_PID"; do
    sleep 0.05
    t=$((t - 1))
done
[ "$(count_paints)" != 0 ] || echo "warning: the page never painted (no wkePaint in the stand-in's log)"
last=-1
t=15
while [ $t -gt 0 ]; do
    now=$(count_lines)
    [ "$now" = "$last" ] && break
    last=$now
    sleep 1
    t=$((t - 1))
done
echo "settled: $(count_paints) wkePaint and $(count_lines) calls in the log before the window"

# ---- the yardstick beside it: a bare window with the same two 30 ms timers
bench_launch "$BARE" "^Quelvar bare$" "$LIMIT" -- --timers
BARE_PID=$DRIVE_PID BARE_WIN=$DRIVE_WIN
bare=
if [ -n "$BARE_WIN" ]; then
    bare=$(drive_program_pid "$BARE_PID" "$DRIVE_EXE" "$BARE_WIN") || bare=$BARE_PID
    sleep 2
else
    echo "reference: bare_window.exe --timers did not show its window"
fi

paints0=$(count_paints)
lines0=$(count_lines)
srv=$(server_pid) || srv=
: >"$BENCH_WORK/ratios"
prog_total=0 bare_total=0 srv_total=0 us_total=0
for r in $(seq "$ROUNDS"); do
    p0=$(bench_cpu_ns "$prog")
    b0=0
    [ -z "$bare" ] || b0=$(bench_cpu_ns "$bare")
    s0=0
    [ -z "$srv" ] || s0=$(bench_cpu_ns "$srv")
    t0=$(drive_now_us)
    sleep "$IDLE_S"
    p1=$(bench_cpu_ns "$prog")
    b1=0
    [ -z "$bare" ] || b1=$(bench_cpu_ns "$bare")
    s1=0
    [ -z "$srv" ] || s1=$(bench_cpu_ns "$srv")
    t1=$(drive_now_us)
    us=$((t1 - t0))
    prog_total=$((prog_total + p1 - p0)) bare_total=$((bare_total + b1 - b0))
    srv_total=$((srv_total + s1 - s0)) us_total=$((us_total + us))
    line="window $r: quelvar.exe $(percent $((p1 - p0)) "$us") %"
    if [ -n "$bare" ]; then
        line="$line, bare_window.exe $(percent $((b1 - b0)) "$us") %"
        awk -v a=$((p1 - p0)) -v b=$((b1 - b0)) 'BEGIN {if (b > 0) printf "%.4f\n", a / b}' \
            >>"$BENCH_WORK/ratios"
    fi
    echo "$line, wineserver $(percent $((s1 - s0)) "$us") % ($(uptime | sed 's/.*load/load/'))"
done
paints=$(($(count_paints) - paints0))
lines=$(($(count_lines) - lines0))
alive=yes
drive_alive "$prog" || alive=no
[ -z "$bare" ] || drive_close "$BARE_PID" "$BARE_WIN"
drive_close "$PROG_PID" "$PROG_WIN"
prog_rc=$DRIVE_CLOSE_RC

echo "-- results"
bench_machine
echo "idle windows: $ROUNDS x ${IDLE_S} s, both programs measured over the same windows" \
    "(CPU from the scheduler's accounting, in nanoseconds)"
echo "idle CPU quelvar.exe: $(percent "$prog_total" "$us_total") % of one core over all windows"
awk -v p="$paints" -v l="$lines" -v us="$us_total" 'BEGIN {
    printf "idle paints (wkePaint): %d = %.2f per second (budget 0) %s\n", p, p / (us / 1e6), (p == 0 ? "within budget" : "OVER BUDGET")
    printf "idle engine calls logged: %d (the stand-in does not log \"not dirty\" answers)\n", l }'
[ -z "$srv" ] || echo "idle CPU wineserver meanwhile (shared by both; for reference):" \
    "$(percent "$srv_total" "$us_total") % of one core"
echo "program alive through the windows: $alive; exit code after Alt+F4: $prog_rc"
if [ -n "$bare" ]; then
    echo "reference: bare_window.exe with two 30 ms timers: $(percent "$bare_total" "$us_total") % of one core"
    echo "idle CPU ratios by window: $(sort -n "$BENCH_WORK/ratios" | tr '\n' ' ')"
    bench_ratio "$(bench_median <"$BENCH_WORK/ratios")" 1 1.15 \
        "idle CPU ratio quelvar/bare with two timers (median of $ROUNDS windows)"
fi
[ "$alive" = yes ] || exit 3
