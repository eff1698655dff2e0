# shellcheck shell=bash
# Shared steps of the benchmark scripts (sourced, bash).
#
# Environment (all optional):
#   QV_BENCH_ARCH     win32 or win64 (default: the product, win32, where
#                     32-bit Wine runs natively; else the 64-bit twin, since
#                     emulation would distort every figure)
#   QV_BENCH_BUILD    the build folder whose programs run (default: build/<arch>)
#   QV_BENCH_SHARED   set by run-all: DISPLAY and WINEPREFIX are already up,
#                     with a persistent wineserver; the script makes none itself
# Without QV_BENCH_SHARED a script makes its own Xvfb screen, a fresh prefix
# and a persistent wineserver, and takes them down on exit.
set -euo pipefail

BENCH_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${QV_BENCH_ARCH:-}" ]; then
    QV_BENCH_ARCH=win32
    [ "$("$BENCH_SRC/tools/wine-tool" win32 --how)" = native ] || QV_BENCH_ARCH=win64
fi
BENCH_ARCH=$QV_BENCH_ARCH
BENCH_BUILD=${QV_BENCH_BUILD:-$BENCH_SRC/build/$BENCH_ARCH}
# The loaders themselves, not tools/wine-tool: no wrapper script sits inside
# a timed launch (the benchmarks run only where Wine runs natively).
case "$BENCH_ARCH" in
win64) BENCH_LOADER=/usr/lib/wine/wine64 BENCH_SERVER=/usr/lib/wine/wineserver64 ;;
*) BENCH_LOADER=wine BENCH_SERVER=wineserver ;;
esac
[ -x "$BENCH_SERVER" ] || BENCH_SERVER=wineserver
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Code page 936 for the Windows programs, on their command line only.
BENCH_LOCALE=${QV_WINE_LOCALE:-zh_CN.UTF-8}

# Debian's own Python: starts fast (a version manager's shim may take a second).
BENCH_PY=/usr/bin/python3
[ -x "$BENCH_PY" ] || BENCH_PY=python3

BENCH_WORK=$(mktemp -d "${TMPDIR:-/tmp}/qv-bench.XXXXXX")
BENCH_XVFB_PID=
BENCH_OWN_SERVER=
BENCH_PIDS=() # Windows programs this script started

bench_cleanup() {
    set +e
    local p
    for p in "${BENCH_PIDS[@]}"; do
        if bench_alive "$p"; then kill "$p" 2>/dev/null; fi
    done
    if [ -n "$BENCH_OWN_SERVER" ]; then
        timeout 20 "$BENCH_SERVER" -k >/dev/null 2>&1
        rm -rf "$WINEPREFIX"
    fi
    [ -n "$BENCH_XVFB_PID" ] && kill "$BENCH_XVFB_PID" 2>/dev/null
    rm -rf "$BENCH_WORK"
}
trap bench_cleanup EXIT
trap 'exit 130' INT TERM

bench_note() { echo "# $*"; }

# Microseconds since the epoch, without a fork.
bench_now_us() {
    local t=${EPOCHREALTIME/[.,]/}
    echo "$t"
}

# bench_alive PID: the process exists and is not a zombie (no fork).
bench_alive() {
    local line
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
    line=${line##*) }
    [ -n "$line" ] && [ "${line%% *}" != Z ]
}

bench_require() {
    local f
    for f in "$@"; do
        [ -e "$f" ] || {
            echo "error: $f is missing (build it first: bench/run-all builds everything)" >&2
            exit 2
        }
    done
    local t
    for t in xdotool Xvfb timeout; do
        command -v "$t" >/dev/null || { echo "error: $t is not installed (tools/setup)" >&2; exit 2; }
    done
    [ -x "$BENCH_LOADER" ] || { echo "error: no Wine loader $BENCH_LOADER (tools/setup)" >&2; exit 2; }
}

# An Xvfb screen of its own (on a free display the server chooses): the
# measured setting, whatever display the caller has.
bench_screen() {
    . "$BENCH_SRC/tools/screen.sh"
    qv_screen_start "$BENCH_WORK" || exit 2
    BENCH_XVFB_PID=$QV_XVFB_PID
}

# A fresh prefix with a persistent wineserver, on a screen of its own, unless
# run-all made them already.
bench_setup() {
    if [ -n "${QV_BENCH_SHARED:-}" ]; then
        : "${DISPLAY:?}" "${WINEPREFIX:?}"
        return 0
    fi
    bench_screen
    export WINEPREFIX="$BENCH_WORK/prefix"
    bench_note "preparing a fresh Wine prefix ($BENCH_ARCH) on display $DISPLAY"
    timeout 300 "$BENCH_SRC/tools/wine-prefix" "$WINEPREFIX" "$BENCH_ARCH" \
        >"$BENCH_WORK/prefix.log" 2>&1 || { echo "error: the prefix was not made" >&2; exit 2; }
    BENCH_OWN_SERVER=1
    timeout 20 "$BENCH_SERVER" -p
}

# bench_visible PATTERN: the id of a visible window whose title matches, or nothing.
bench_visible() {
    local w
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || true
    echo "${w%%$'\n'*}"
}

# bench_launch EXE PATTERN TIMEOUT_S [ENV=VALUE ...] [-- ARGUMENTS ...]
# Starts the program under Wine (its output in a file) and waits for its
# window: xwait.py listens to the X server for the window's MapNotify, so the
# time is the server's, not that of a polling loop. Sets LAUNCH_PID,
# LAUNCH_WIN (empty when none came in time), LAUNCH_US (launch to mapped),
# LAUNCH_OUT (the file with the program's output), LAUNCH_RC (its exit code
# when it ended before its window came, else empty) and LAUNCH_T0 (the launch,
# in microseconds since the epoch).
bench_launch() {
    local exe=$1 pattern=$2 limit=$3 envs=() args=()
    shift 3
    while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    args=("$@")
    local t=40
    # Nothing of a former run may still be on the screen.
    while [ -n "$(bench_visible Quelvar)" ] && [ $t -gt 0 ]; do sleep 0.05; t=$((t - 1)); done
    local tag
    tag="$BENCH_WORK/$(basename "$exe").$RANDOM"
    LAUNCH_OUT=$tag.out
    LAUNCH_WIN=
    LAUNCH_US=0
    "$BENCH_PY" -I -S "$BENCH_SRC/tools/xwait.py" "$pattern" "$limit" "$tag.ready" \
        >"$tag.map" 2>"$tag.xwait" &
    local waiter=$!
    t=200
    while [ ! -s "$tag.ready" ] && bench_alive "$waiter" && [ $t -gt 0 ]; do
        sleep 0.02
        t=$((t - 1))
    done
    if [ ! -s "$tag.ready" ]; then
        kill "$waiter" 2>/dev/null || true
        wait "$waiter" 2>/dev/null || true
        echo "error: xwait.py did not start listening: $(cat "$tag.xwait")" >&2
        exit 2
    fi
    local t0 rc=0 ended st
    LAUNCH_RC=
    t0=$(bench_now_us)
    LAUNCH_T0=$t0
    (set +e; exec env LC_ALL="$BENCH_LOCALE" "${envs[@]}" "$BENCH_LOADER" "$exe" "${args[@]}" \
        >"$LAUNCH_OUT" 2>&1) &
    LAUNCH_PID=$!
    BENCH_PIDS+=("$LAUNCH_PID")
    # Sleep until the window is there or the program has ended.
    while :; do
        st=0
        ended=
        wait -n -p ended "$waiter" "$LAUNCH_PID" || st=$?
        if [ "$ended" = "$waiter" ]; then
            rc=$st
            break
        elif [ "$ended" = "$LAUNCH_PID" ]; then
            LAUNCH_RC=$st
            sleep 0.2 # a window mapped just before the end still counts
            kill "$waiter" 2>/dev/null || true
            wait "$waiter" 2>/dev/null || rc=$?
            break
        elif [ -z "$ended" ]; then
            break
        fi
    done
    if [ "$rc" = 0 ] && [ -s "$tag.map" ]; then
        local w t1
        read -r w t1 <"$tag.map"
        LAUNCH_WIN=$w
        LAUNCH_US=$((t1 - t0))
    elif [ "$rc" = 2 ]; then
        echo "error: xwait.py: $(cat "$tag.xwait")" >&2
    fi
}

# bench_wine_pid PID NAME: the process, PID or one of its descendants, whose
# command line names NAME (the Wine process running that program).
bench_wine_pid() {
    local pid=$1 name=$2 c
    if tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qi -- "$name"; then
        echo "$pid"
        return 0
    fi
    for c in $(cat "/proc/$pid/task/"*/children 2>/dev/null); do
        bench_wine_pid "$c" "$name" && return 0
    done
    return 1
}

# bench_rss_kb PID: VmRSS in KiB.
bench_rss_kb() {
    awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null
}

# bench_cpu_ns PID: the CPU time of all the process's threads, in nanoseconds
# (the scheduler's own accounting, finer than the clock ticks of /proc/PID/stat).
bench_cpu_ns() {
    local f a sum=0
    for f in /proc/"$1"/task/*/schedstat; do
        { read -r a _ <"$f"; } 2>/dev/null && sum=$((sum + a))
    done
    echo "$sum"
}

# bench_close PID WINDOW: Alt+F4 to the window (a few tries), then a kill if
# need be; reaps the process (so never call it in a subshell). Sets CLOSE_RC
# to its exit code, or "killed".
bench_close() {
    local pid=$1 w=$2 try t
    for try in 1 2 3; do
        bench_alive "$pid" || break
        if [ -n "$w" ]; then
            xdotool windowfocus "$w" >/dev/null 2>&1 || true
            sleep 0.2
            xdotool key alt+F4 >/dev/null 2>&1 || true
        fi
        t=60
        while bench_alive "$pid" && [ $t -gt 0 ]; do sleep 0.05; t=$((t - 1)); done
    done
    if bench_alive "$pid"; then
        kill "$pid" 2>/dev/null || true
        sleep 0.5
        if bench_alive "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
        wait "$pid" 2>/dev/null || true
        CLOSE_RC=killed
        return 0
    fi
    if [ "$pid" = "$LAUNCH_PID" ] && [ -n "$LAUNCH_RC" ]; then
        CLOSE_RC=$LAUNCH_RC # it ended, and was reaped, while its window was awaited
        return 0
    fi
    CLOSE_RC=0
    wait "$pid" 2>/dev/null || CLOSE_RC=$?
}

# bench_median: the median of the numbers on stdin, one a line.
bench_median() {
    sort -n | awk '{v[NR] = $1} END {
        if (NR == 0) { print "nan"; exit }
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_ratio A B BUDGET LABEL: prints "LABEL: A/B (budget <= BUDGET) verdict".
bench_ratio() {
    awk -v a="$1" -v b="$2" -v budget="$3" -v label="$4" 'BEGIN {
        if (b + 0 == 0) { printf "%s: n/a\n", label; exit }
        r = a / b
        printf "%s: %.3f (budget <= %.2f) %s\n", label, r, budget, (r <= budget ? "within budget" : "OVER BUDGET") }'
}

bench_machine() {
    echo "machine: arch $BENCH_ARCH ($(basename "$BENCH_LOADER")), $(nproc) cores," \
        "$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)," \
        "$("$BENCH_LOADER" --version 2>/dev/null || echo wine ?)"
}
