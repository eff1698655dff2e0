#!/bin/bash
# Idle: quelvar.exe with the engine stand-in, whose page stays clean after its
# first paint. Once the window has drawn and settled, over a window of
# QV_BENCH_IDLE_SECONDS (default 10): the CPU time of the Wine process running
# quelvar.exe (utime + stime of the whole process, all threads) as a share of
# one core, and the stand-in's wkePaint calls (from its call log, QV_WKE_LOG):
# an idle page must cause none, so no composition either. For reference (no
# budget): the wineserver's CPU in the same window, and the same figures for
# bare_window.exe running just the two 30 ms timers an idle program keeps.
#
#   bench/idle.sh [SECONDS]
# Environment: see bench/lib.sh; QV_BENCH_LAUNCH_TIMEOUT (default 30).
. "$(dirname "$0")/lib.sh"

IDLE_S=${1:-${QV_BENCH_IDLE_SECONDS:-10}}
LIMIT=${QV_BENCH_LAUNCH_TIMEOUT:-30}
PROG=$BENCH_BUILD/quelvar.exe
BARE=$BENCH_BUILD/bare_window.exe
LOG=$BENCH_WORK/wke.log

bench_require "$PROG" "$BARE" "$BENCH_BUILD/wke.dll"
bench_setup
echo "== idle: quelvar.exe left alone for ${IDLE_S}s after its first paint"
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

# measure PID: CPU ticks of PID and of the wineserver over IDLE_S seconds.
# Sets CPU_TICKS, SRV_TICKS (empty without a server found) and ELAPSED_US.
measure() {
    local pid=$1 srv c0 c1 s0='' s1='' t0 t1
    srv=$(server_pid) || srv=
    c0=$(bench_cpu_ticks "$pid")
    [ -z "$srv" ] || s0=$(bench_cpu_ticks "$srv")
    t0=$(bench_now_us)
    sleep "$IDLE_S"
    c1=$(bench_cpu_ticks "$pid")
    [ -z "$srv" ] || s1=$(bench_cpu_ticks "$srv")
    t1=$(bench_now_us)
    CPU_TICKS=$((c1 - c0))
    SRV_TICKS=
    [ -z "$srv" ] || SRV_TICKS=$((s1 - s0))
    ELAPSED_US=$((t1 - t0))
}

HZ=$(getconf CLK_TCK)
# percent TICKS: the share of one core over the last window.
percent() { awk -v c="$1" -v hz="$HZ" -v us="$ELAPSED_US" 'BEGIN {printf "%.3f", c / hz / (us / 1e6) * 100}'; }

# The pointer stays away from the window: no input reaches the page.
xdotool mousemove 0 0 >/dev/null 2>&1 || true

# ---- the program
bench_launch "$PROG" Quelvar "$LIMIT" QV_WKE_LOG="$LOG"
if [ -z "$LAUNCH_WIN" ]; then
    bench_close "$LAUNCH_PID" ""
    echo "quelvar.exe: DID NOT START — no visible window titled /Quelvar/ within ${LIMIT}s" \
        "(exit code $CLOSE_RC)"
    [ -s "$LAUNCH_OUT" ] && tail -n 15 "$LAUNCH_OUT" | sed 's/^/    | /'
    exit 3
fi
prog=$(bench_wine_pid "$LAUNCH_PID" quelvar.exe) || prog=$LAUNCH_PID
echo "window mapped after $((LAUNCH_US / 1000)) ms; Wine process $prog"

# Drawn: the first wkePaint, then no new call for a second (at most 15 s).
t=300
while [ "$(count_paints)" = 0 ] && [ $t -gt 0 ] && bench_alive "$LAUNCH_PID"; do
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
paints0=$(count_paints)
lines0=$(count_lines)
measure "$prog"
paints=$(($(count_paints) - paints0))
lines=$(($(count_lines) - lines0))
alive=yes
bench_alive "$prog" || alive=no
prog_pct=$(percent "$CPU_TICKS")
prog_ticks=$CPU_TICKS
prog_srv=$SRV_TICKS
prog_srv_pct=$([ -z "$SRV_TICKS" ] || percent "$SRV_TICKS")
prog_elapsed=$ELAPSED_US
bench_close "$LAUNCH_PID" "$LAUNCH_WIN"
prog_rc=$CLOSE_RC

# ---- the yardstick: a bare window with the same two 30 ms timers
bare_pct='' bare_srv_pct=''
bench_launch "$BARE" "^Quelvar bare$" "$LIMIT" -- --timers
if [ -n "$LAUNCH_WIN" ]; then
    sleep 2
    bare=$(bench_wine_pid "$LAUNCH_PID" bare_window.exe) || bare=$LAUNCH_PID
    measure "$bare"
    bare_pct=$(percent "$CPU_TICKS")
    bare_ticks=$CPU_TICKS
    bare_srv_pct=$([ -z "$SRV_TICKS" ] || percent "$SRV_TICKS")
fi
bench_close "$LAUNCH_PID" "$LAUNCH_WIN"

echo "-- results"
bench_machine
awk -v us="$prog_elapsed" -v hz="$HZ" 'BEGIN {
    printf "idle window: %.2f s; clock tick %.0f ms (the CPU figures resolve %.2f %%)\n", us / 1e6, 1000 / hz, 100 / hz / (us / 1e6) }'
awk -v pct="$prog_pct" -v c="$prog_ticks" 'BEGIN {
    printf "idle CPU quelvar.exe: %d ticks = %.3f %% of one core\n", c, pct }'
[ -z "$prog_srv" ] || echo "idle CPU wineserver meanwhile (for reference): $prog_srv ticks = $prog_srv_pct % of one core"
awk -v p="$paints" -v l="$lines" -v us="$prog_elapsed" 'BEGIN {
    printf "idle paints (wkePaint): %d = %.2f per second (budget 0) %s\n", p, p / (us / 1e6), (p == 0 ? "within budget" : "OVER BUDGET")
    printf "idle engine calls logged: %d (the stand-in does not log \"not dirty\" answers)\n", l }'
echo "program alive through the window: $alive; exit code after Alt+F4: $prog_rc"
if [ -n "$bare_pct" ]; then
    echo "reference: bare_window.exe with two 30 ms timers: $bare_ticks ticks = $bare_pct % of one core" \
        "(wineserver meanwhile: ${bare_srv_pct:-?} %)"
    bench_ratio "$prog_pct" "$bare_pct" 1.15 "idle CPU ratio quelvar/bare with two timers"
else
    echo "reference: bare_window.exe --timers did not show its window"
fi
[ "$alive" = yes ] || exit 3
