#!/bin/bash
# Start-up: from launch to the main window mapped, for quelvar.exe against a
# bare Win32 window program built with the same flags (bare_window.exe),
# launched alternately under the same warm Wine (one Xvfb screen, one fresh
# prefix, one persistent wineserver). Also the product's file size and the
# resident memory of the running program once it has drawn.
#
#   bench/startup.sh [N]      N launches of each (default 15, or QV_BENCH_LAUNCHES)
# Environment: see bench/lib.sh; also QV_BENCH_PRODUCT (the i686 product whose
# size counts, default build/win32/quelvar.exe), QV_BENCH_LAUNCH_TIMEOUT
# (seconds to wait for a window, default 30), QV_BENCH_SETTLE (seconds between
# mapping and reading the memory, default 1), QV_BENCH_WARMUP (untimed launch
# pairs first, default 1), QV_BENCH_VERSUS (a folder with another build's
# quelvar.exe and its wke.dll: launched in the same rounds, the two programs'
# order swapped every round, for a side-by-side comparison of two builds).
. "$(dirname "$0")/lib.sh"

N=${1:-${QV_BENCH_LAUNCHES:-15}}
LIMIT=${QV_BENCH_LAUNCH_TIMEOUT:-30}
SETTLE=${QV_BENCH_SETTLE:-1}
WARMUP=${QV_BENCH_WARMUP:-1}
BARE=$BENCH_BUILD/bare_window.exe
PROG=$BENCH_BUILD/quelvar.exe
PRODUCT=${QV_BENCH_PRODUCT:-$BENCH_SRC/build/win32/quelvar.exe}
BARE_TITLE="^Quelvar bare$"
PROG_TITLE="Quelvar"
VERSUS=${QV_BENCH_VERSUS:+$(cd "$QV_BENCH_VERSUS" && pwd)/quelvar.exe}

bench_require "$BARE" "$PROG" "$BENCH_BUILD/wke.dll"
[ -z "$VERSUS" ] || bench_require "$VERSUS" "$(dirname "$VERSUS")/wke.dll"
bench_setup
echo "== start-up: $N alternating launches of bare_window.exe and quelvar.exe" \
    "(+$WARMUP untimed pair(s) first)"
[ -z "$VERSUS" ] || echo "   and of $VERSUS (versus), in the same rounds"
bench_machine

for kind in bare prog versus; do
    : >"$BENCH_WORK/$kind.ms"
    : >"$BENCH_WORK/$kind.rss"
done
PROG_FAILED=

# one KIND EXE PATTERN LABEL: one launch; appends the figures when LABEL is "timed".
one() {
    local kind=$1 exe=$2 pattern=$3 label=$4 name ms rss rss_text wpid
    name=$(basename "$exe")
    bench_launch "$exe" "$pattern" "$LIMIT"
    if [ -z "$DRIVE_WIN" ]; then
        drive_close "$DRIVE_PID" ""
        echo "$label $name: NO WINDOW titled /$pattern/ within ${LIMIT}s (exit code $DRIVE_CLOSE_RC)"
        [ -s "$DRIVE_OUT" ] && tail -n 15 "$DRIVE_OUT" | sed 's/^/    | /'
        return 1
    fi
    ms=$(awk -v us="$DRIVE_US" 'BEGIN {printf "%.1f", us / 1000}')
    sleep "$SETTLE"
    wpid=$(drive_program_pid "$DRIVE_PID" "$DRIVE_EXE" "$DRIVE_WIN") || wpid=$DRIVE_PID
    rss=$(bench_rss_kb "$wpid") || rss=
    drive_close "$DRIVE_PID" "$DRIVE_WIN"
    if [ -n "$rss" ]; then
        rss_text=$(awk -v k="$rss" 'BEGIN {printf "%6.1f MiB", k / 1024}')
    else
        rss_text="  (none: the process had ended)"
    fi
    printf '%s %-16s %8s ms to mapped, RSS %s, exit %s\n' "$label" "$name" "$ms" "$rss_text" \
        "$DRIVE_CLOSE_RC"
    if [ "$label" != warm-up ]; then
        echo "$ms" >>"$BENCH_WORK/$kind.ms"
        [ -z "$rss" ] || echo "$rss" >>"$BENCH_WORK/$kind.rss"
    fi
    if [ "$DRIVE_CLOSE_RC" != 0 ]; then
        echo "  note: $name did not end with exit code 0 after Alt+F4 (a process ended by" \
            "someone else reads 143); its start-up time still counts"
    fi
}

# programs LABEL ROUND: this build's program and, when compared, the other
# build's, first one then the other by turns.
programs() {
    if [ -z "$VERSUS" ]; then
        one prog "$PROG" "$PROG_TITLE" "$1" || PROG_FAILED=1
    elif [ $(($2 % 2)) = 1 ]; then
        one prog "$PROG" "$PROG_TITLE" "$1" && one versus "$VERSUS" "$PROG_TITLE" "$1" || PROG_FAILED=1
    else
        one versus "$VERSUS" "$PROG_TITLE" "$1" && one prog "$PROG" "$PROG_TITLE" "$1" || PROG_FAILED=1
    fi
}

for i in $(seq "$WARMUP"); do
    one bare "$BARE" "$BARE_TITLE" warm-up || { echo "error: the bare window program does not start" >&2; exit 2; }
    programs warm-up "$i"
    [ -z "$PROG_FAILED" ] || break
done
for i in $(seq "$N"); do
    label=$(printf 'launch %2d' "$i")
    one bare "$BARE" "$BARE_TITLE" "$label" || { echo "error: the bare window program does not start" >&2; exit 2; }
    [ -z "$PROG_FAILED" ] || continue
    programs "$label" "$i"
done

echo "-- results"
bench_machine
mib() { awk -v k="$1" 'BEGIN {printf "%.1f MiB", k / 1024}'; }
bare_ms=$(bench_median <"$BENCH_WORK/bare.ms")
bare_rss=$(bench_median <"$BENCH_WORK/bare.rss")
echo "start-up bare_window.exe: median $bare_ms ms over $(wc -l <"$BENCH_WORK/bare.ms") launches" \
    "(min $(sort -n "$BENCH_WORK/bare.ms" | head -n 1), max $(sort -n "$BENCH_WORK/bare.ms" | tail -n 1))"
if [ -s "$BENCH_WORK/prog.ms" ]; then
    prog_ms=$(bench_median <"$BENCH_WORK/prog.ms")
    prog_rss=$(bench_median <"$BENCH_WORK/prog.rss")
    echo "start-up quelvar.exe: median $prog_ms ms over $(wc -l <"$BENCH_WORK/prog.ms") launches" \
        "(min $(sort -n "$BENCH_WORK/prog.ms" | head -n 1), max $(sort -n "$BENCH_WORK/prog.ms" | tail -n 1))"
    bench_ratio "$prog_ms" "$bare_ms" 1.30 "start-up ratio quelvar/bare (medians; aim 1.15)"
fi
if [ -s "$BENCH_WORK/versus.ms" ]; then
    versus_ms=$(bench_median <"$BENCH_WORK/versus.ms")
    echo "start-up versus $VERSUS: median $versus_ms ms over $(wc -l <"$BENCH_WORK/versus.ms") launches" \
        "(min $(sort -n "$BENCH_WORK/versus.ms" | head -n 1), max $(sort -n "$BENCH_WORK/versus.ms" | tail -n 1))"
    bench_ratio "$versus_ms" "$bare_ms" 1.30 "start-up ratio versus/bare (medians)"
    awk -v a="$prog_ms" -v b="$versus_ms" 'BEGIN {
        if (b > 0) printf "start-up ratio quelvar/versus (medians): %.3f\n", a / b }'
    echo "RSS versus after drawing: median $(awk -v k="$(bench_median <"$BENCH_WORK/versus.rss")" 'BEGIN {printf "%.1f MiB", k / 1024}')"
fi
echo "(times from launch to the X server's MapNotify for the window; RSS = VmRSS of the Wine process)"
echo "RSS bare_window.exe after drawing: median $(mib "$bare_rss")"
if [ -s "$BENCH_WORK/prog.rss" ]; then
    echo "RSS quelvar.exe after drawing: median $(mib "$prog_rss") (${SETTLE}s after mapping)"
    awk -v a="$prog_rss" -v b="$bare_rss" 'BEGIN {
        if (b > 0) printf "RSS ratio quelvar/bare: %.2f (no budget; for reference)\n", a / b }'
fi
size_line() {
    local f=$1 what=$2 s
    if [ -f "$f" ]; then
        s=$(stat -c %s "$f")
        awk -v s="$s" -v f="$f" -v what="$what" 'BEGIN {
            printf "size %s %s: %d bytes = %.1f KiB", what, f, s, s / 1024
            if (what == "product") printf " (budget <= 512 KiB) %s", (s <= 524288 ? "within budget" : "OVER BUDGET")
            printf "\n" }'
    else
        echo "size $what $f: missing (build the win32 preset: cmake --build --preset win32 --target quelvar)"
    fi
}
size_line "$PRODUCT" product
[ "$(readlink -f "$PROG")" = "$(readlink -f "$PRODUCT")" ] || size_line "$PROG" "(the build run here)"
if [ -n "$PROG_FAILED" ]; then
    echo "quelvar.exe: DID NOT START — no visible window titled /$PROG_TITLE/ within ${LIMIT}s;" \
        "only the bare window was measured"
    exit 3
fi
