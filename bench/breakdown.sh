#!/bin/bash
# Where the start-up time goes: N launches of quelvar.exe with the
# program's start-up marks (runtime/win/startup_trace.h), and a table of each
# mark's median time from the launch, the median step from the mark before
# it, and the X server's MapNotify for the window. A bare window's launches
# alternate with them, as in startup.sh, so that both meet the same warm
# Wine, and are traced the same way (bench/bare_window.cpp marks its start
# and its window).
#
# The marks are only in a build made for this benchmark (the CMake option
# QV_STARTUP_MARKS, which also has them read QV_TRACE_STARTUP): this script
# makes it, or brings it up to date, in build/<arch>-marks and runs its
# programs. The program's own build has no marks.
#
#   bench/breakdown.sh [N]    N launches (default 9, or QV_BENCH_TRACE_LAUNCHES)
# Environment: see bench/lib.sh; also QV_BENCH_LAUNCH_TIMEOUT (seconds to wait
# for a window, default 30), QV_BENCH_MARKS_BUILD (the build with the marks,
# default build/<arch>-marks) and QV_BENCH_NO_BUILD=1 (build nothing first).
. "$(dirname "$0")/lib.sh"

N=${1:-${QV_BENCH_TRACE_LAUNCHES:-9}}
LIMIT=${QV_BENCH_LAUNCH_TIMEOUT:-30}
MARKS=${QV_BENCH_MARKS_BUILD:-$BENCH_SRC/build/$BENCH_ARCH-marks}
BARE=$MARKS/bare_window.exe
PROG=$MARKS/quelvar.exe

if [ -z "${QV_BENCH_NO_BUILD:-}" ]; then
    echo "== building the programs with their start-up marks ($MARKS)"
    (cd "$BENCH_SRC" && cmake --preset "$BENCH_ARCH" -B "$MARKS" -DQV_STARTUP_MARKS=ON) \
        >"$BENCH_WORK/configure-marks.log" 2>&1 || { cat "$BENCH_WORK/configure-marks.log"; exit 2; }
    cmake --build "$MARKS" -j "$(nproc)" --target quelvar wke bare_window \
        >"$BENCH_WORK/build-marks.log" 2>&1 || { tail -n 40 "$BENCH_WORK/build-marks.log"; exit 2; }
fi
bench_require "$BARE" "$PROG" "$MARKS/wke.dll"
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
