#!/bin/bash
# Composition: one full scene composition of 502 x 611 (a root and one child
# of 515 x 638 at (-6, -13) with opacity 200) against one AlphaBlend of
# 502 x 611, timed in the same run by compose_bench.exe under Wine; with the
# plain root, and with the WindowEx skin as root when the kit has it.
#
#   bench/compose.sh [COUNT]     COUNT timed operations of each (default 200)
# Environment: see bench/lib.sh.
. "$(dirname "$0")/lib.sh"

COUNT=${1:-${QV_BENCH_COMPOSITIONS:-200}}
EXE=$BENCH_BUILD/compose_bench.exe

bench_require "$EXE"
bench_setup
echo "== composition: $COUNT compositions against $COUNT AlphaBlend calls"
bench_machine
out=$BENCH_WORK/compose.out
rc=0
# The skin's pictures are read from ../../assets/ beside the program; a build
# folder elsewhere is told where they are.
assets=
[ -f "$(dirname "$EXE")/../../assets/background.jpg" ] ||
    assets=$("${BENCH_LOADER[@]}" winepath -w "$BENCH_SRC/assets" 2>/dev/null | tr -d '\r')
timeout 300 "$BENCH_SRC/tools/wine-run" "$EXE" "$COUNT" ${assets:+"$assets"} >"$out" 2>&1 || rc=$?
tr -d '\r' <"$out"
if [ "$rc" != 0 ]; then
    [ "$rc" = 124 ] && echo "compose_bench.exe: TIMED OUT" || echo "compose_bench.exe: FAILED (exit code $rc)"
    exit 3
fi
