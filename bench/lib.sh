# shellcheck shell=bash
# Shared steps of the benchmark scripts (sourced, bash). Starting the
# programs, waiting for their windows, telling their processes and closing
# them are the driving library's (tools/drive.sh), as for the end-to-end runs;
# Wine's environment and its loaders are tools/wine.sh's.
#
# Environment (all optional):
#   QV_BENCH_ARCH     win32 or win64 (default: the product, win32, where
#                     32-bit Wine runs natively; else the 64-bit twin, since
#                     emulation would distort every figure). QV_BENCH_ARCH=win32
#                     where 32-bit Wine runs emulated measures the product
#                     under emulation all the same, for side-by-side
#                     comparisons on such a machine (its figures are not the
#                     product's speed).
#   QV_BENCH_BUILD    the build folder whose programs run (default: build/<arch>)
#   QV_BENCH_SHARED   set by run-all: DISPLAY and WINEPREFIX are already up,
#                     with a persistent wineserver; the script makes none itself
# Without QV_BENCH_SHARED a script makes its own Xvfb screen, a fresh prefix
# and a persistent wineserver, and takes them down on exit.
set -euo pipefail

BENCH_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$BENCH_SRC/tools/drive.sh"
# Whether 32-bit Wine runs natively, found out once for this script and the
# ones it starts (asked in a subshell below, the answer would not be kept).
qv_wine_how win32 >/dev/null
export QV_WINE32_HOW
if [ -z "${QV_BENCH_ARCH:-}" ]; then
    QV_BENCH_ARCH=win32
    [ "$(qv_wine_how win32)" = native ] || QV_BENCH_ARCH=win64
fi
BENCH_ARCH=$QV_BENCH_ARCH
BENCH_HOW=$(qv_wine_how "$BENCH_ARCH") || exit 2
BENCH_BUILD=${QV_BENCH_BUILD:-$BENCH_SRC/build/$BENCH_ARCH}
[ "${BENCH_BUILD#/}" != "$BENCH_BUILD" ] || BENCH_BUILD=$PWD/$BENCH_BUILD
# The loader and the server themselves where Wine runs natively: no wrapper
# script sits inside a timed launch (tools/wine.sh). Emulated, the launch goes
# through tools/wine32-root, which cannot be helped.
qv_wine_cmd "$BENCH_ARCH" wine
BENCH_LOADER=("${QV_WINE_CMD[@]}")
qv_wine_cmd "$BENCH_ARCH" wineserver
BENCH_SERVER=("${QV_WINE_CMD[@]}")

BENCH_WORK=$(mktemp -d "${TMPDIR:-/tmp}/qv-bench.XXXXXX")
DRIVE_WORK=$BENCH_WORK
BENCH_XVFB_PID=
BENCH_OWN_SERVER=

bench_cleanup() {
    set +e
    drive_stop
    if [ -n "$BENCH_OWN_SERVER" ]; then
        timeout 20 "${BENCH_SERVER[@]}" -k >/dev/null 2>&1
        rm -rf "$WINEPREFIX"
    fi
    [ -n "$BENCH_XVFB_PID" ] && kill "$BENCH_XVFB_PID" 2>/dev/null
    rm -rf "$BENCH_WORK"
}
trap bench_cleanup EXIT
trap 'exit 130' INT TERM

bench_note() { echo "# $*"; }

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
    if [ "$BENCH_HOW" = emulated ]; then
        "$BENCH_SRC/tools/wine32-root" check || exit 2
    else
        [ -x "${BENCH_LOADER[0]}" ] || { echo "error: no Wine loader ${BENCH_LOADER[0]} (tools/setup)" >&2; exit 2; }
    fi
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
    qv_wine_env "$BENCH_ARCH" "$BENCH_WORK/prefix"
    bench_note "preparing a fresh Wine prefix ($BENCH_ARCH) on display $DISPLAY"
    timeout 300 "$BENCH_SRC/tools/wine-prefix" "$WINEPREFIX" "$BENCH_ARCH" \
        >"$BENCH_WORK/prefix.log" 2>&1 || { echo "error: the prefix was not made" >&2; exit 2; }
    BENCH_OWN_SERVER=1
    timeout 20 "${BENCH_SERVER[@]}" -p
}

# bench_visible PATTERN: the id of a visible window whose title matches, or nothing.
bench_visible() {
    local w
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || true
    echo "${w%%$'\n'*}"
}

# bench_launch EXE PATTERN TIMEOUT_S [ENV=VALUE ...] [-- ARGUMENTS ...]
# drive_launch (see tools/drive.sh: the X server's MapNotify, caught by a
# listener started before the launch), once no window of a former launch is
# on the screen any more. Sets DRIVE_PID, DRIVE_WIN, DRIVE_US, DRIVE_OUT,
# DRIVE_RC, DRIVE_T0 and DRIVE_EXE.
bench_launch() {
    local t=40
    while [ -n "$(bench_visible Quelvar)" ] && [ $t -gt 0 ]; do sleep 0.05; t=$((t - 1)); done
    drive_launch "$@" || exit 2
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

# bench_median: the median of the numbers on stdin, one a line.
bench_median() {
    sort -n | awk '{v[NR] = $1} END {
        if (NR == 0) { print "nan"; exit }
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_ratio A B BUDGET LABEL: prints "LABEL: A/B (budget <= BUDGET) verdict";
# under emulation the verdict says that it is not the product's figure.
bench_ratio() {
    local note=
    [ "$BENCH_HOW" != emulated ] || note=" (emulated: not the product's figure)"
    awk -v a="$1" -v b="$2" -v budget="$3" -v label="$4" -v note="$note" 'BEGIN {
        if (b + 0 == 0) { printf "%s: n/a\n", label; exit }
        r = a / b
        printf "%s: %.3f (budget <= %.2f) %s%s\n", label, r, budget, (r <= budget ? "within budget" : "OVER BUDGET"), note }'
}

# bench_machine: what ran where; says whether Wine ran natively or emulated.
BENCH_WINE_VERSION=
bench_machine() {
    local how
    [ -n "$BENCH_WINE_VERSION" ] ||
        BENCH_WINE_VERSION=$("${BENCH_LOADER[@]}" --version 2>/dev/null | tr -d '\r') || BENCH_WINE_VERSION="wine ?"
    if [ "$BENCH_HOW" = emulated ]; then
        how="emulated: 32-bit Wine in $("$BENCH_SRC/tools/wine32-root" path) under qemu-i386, every figure distorted"
    else
        how="native: ${BENCH_LOADER[*]}"
    fi
    echo "machine: arch $BENCH_ARCH ($how), $(nproc) cores," \
        "$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)," \
        "${BENCH_WINE_VERSION:-wine ?}"
}
