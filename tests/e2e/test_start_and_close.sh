#!/bin/bash
# The program starts, shows its window centred at 502 x 611 with its title,
# and ends with exit code 0 when the window is closed (Alt+F4, the close button).
# It reads nothing from its environment: the start-up marks' variable, which
# only a build made for the benchmarks reads, leaves no file.
. "$(dirname "$0")/lib.sh"
trace=$WORK/startup-marks.txt
e2e_start "$QV_BUILD/quelvar.exe" QV_TRACE_STARTUP="$(drive_winpath "$trace")"
w=$(e2e_main_window)
eval "$(xdotool getwindowgeometry --shell "$w")"
read -r sw sh < <(xdotool getdisplaygeometry)
[ "$WIDTH" = 502 ] && [ "$HEIGHT" = 611 ] || fail "size ${WIDTH}x$HEIGHT"
[ "$X" = $(((sw - 502) / 2)) ] && [ "$Y" = $(((sh - 611) / 2)) ] || fail "placed at $X,$Y"
name=$(xdotool getwindowname "$w")
[ "$name" = "岚舟匣Quelvar 随机密码生成器" ] || fail "title '$name'"
e2e_press "$w" alt+F4
rc=$(e2e_wait_rc 20)
[ "$rc" = 0 ] || fail "exit code $rc"
[ ! -e "$trace" ] || fail "the program wrote the file QV_TRACE_STARTUP named"
# Again, ended by the skin's close button.
# Both times with the engine whose exports pop their own arguments, too.
mkdir -p "$WORK/callee-pops"
cp "$QV_BUILD/quelvar.exe" "$QV_BUILD/stdcall/wke.dll" "$WORK/callee-pops/"
for exe in "$QV_BUILD/quelvar.exe" "$WORK/callee-pops/quelvar.exe"; do
    e2e_start "$exe"
    w=$(e2e_main_window)
    eval "$(xdotool getwindowgeometry --shell "$w")"
    e2e_hover_until $((X + 482)) $((Y + 10)) e2e_close_lit "$w" || fail "the close button does not light under the pointer"
    xdotool click 1
    rc=$(e2e_wait_rc 20)
    [ "$rc" = 0 ] || fail "exit code $rc after the close button ($exe)"
done
echo "ok: centred at $X,$Y, 502x611; no file for QV_TRACE_STARTUP; Alt+F4 and the close button each end with 0 (the close button also beside a callee-pops engine)"
