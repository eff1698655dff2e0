#!/bin/bash
# Where the start-up time goes: N launches of quelvar.exe with the
# program's own start-up marks (QV_TRACE_STARTUP, see
# runtime/win/startup_trace.h), and a table of each mark's median time from
# the launch, the median step from the mark before it, and the X server's
# MapNotify for the window. A bare window's launches alternate with them, as
# in startup.sh, so that both meet the same warm Wine, and are traced the
# same way (bench/bare_window.cpp marks its start and its window).
#
#   bench/breakdown.sh [N]    N launches (default 9, or QV_BENCH_TRACE_LAUNCHES)
# Environment: see bench/lib.sh; also QV_BENCH_LAUNCH_TIMEOUT (seconds to wait
# for a window, default 30).
. "$(dirname "$0")/lib.sh"

N=${1:-${QV_BENCH_TRACE_LAUNCHES:-9}}
LIMIT=${QV_BENCH_LAUNCH_TIMEOUT:-30}
BARE=$BENCH_BUILD/bare_window.exe
PROG=$BENCH_BUILD/quelvar.exe

bench_require "$BARE" "$PROG" "$BENCH_BUILD/wke.dll"
bench_setup
echo "== start-up breakdown: $N traced launches of quelvar.exe (alternating with bare_window.exe)"
bench_machine

runs=$BENCH_WORK/trace
mkdir -p "$runs"
for i in $(seq 0 "$N"); do # launch 0 warms Wine up and is not counted
    trace=$runs/bare$i.trace
    rm -f "$trace"
    bench_launch "$BARE" "^Quelvar bare$" "$LIMIT" QV_TRACE_STARTUP="$(drive_winpath "$trace")"
    bare_us=$DRIVE_US bare_t0=$DRIVE_T0
    drive_close "$DRIVE_PID" "$DRIVE_WIN"
    if [ "$i" != 0 ]; then
        echo "$bare_t0 0 launch" >"$runs/bare$i.run"
        cat "$trace" >>"$runs/bare$i.run" 2>/dev/null || true
        echo "$((bare_t0 + bare_us)) 0 window mapped (X server)" >>"$runs/bare$i.run"
    fi
    trace=$runs/$i.trace
    rm -f "$trace"
    bench_launch "$PROG" Quelvar "$LIMIT" QV_TRACE_STARTUP="$(drive_winpath "$trace")"
    if [ -z "$DRIVE_WIN" ]; then
        drive_close "$DRIVE_PID" ""
        echo "quelvar.exe: DID NOT START — no window within ${LIMIT}s" >&2
        exit 3
    fi
    # The launch and the mapping, on the clock of the marks.
    map_us=$DRIVE_US t0=$DRIVE_T0
    sleep 0.5
    drive_close "$DRIVE_PID" "$DRIVE_WIN"
    [ "$i" = 0 ] && continue
    echo "$t0 0 launch" >"$runs/prog$i.run"
    cat "$trace" >>"$runs/prog$i.run" 2>/dev/null || true
    echo "$((t0 + map_us)) 0 window mapped (X server)" >>"$runs/prog$i.run"
done
echo "-- quelvar.exe"
"$DRIVE_PY" -I -S "$BENCH_SRC/bench/breakdown_table.py" "$runs"/prog*.run
echo "-- bare_window.exe, in the same runs"
"$DRIVE_PY" -I -S "$BENCH_SRC/bench/breakdown_table.py" "$runs"/bare*.run
