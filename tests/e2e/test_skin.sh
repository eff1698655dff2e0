#!/bin/bash
# The skin draws the whole window: no system frame, the logo and title in a
# 30-pixel title bar, the page only inside the content area, caption buttons
# that light up under the pointer; the title bar drags the window; the
# minimise button minimises it and the tray icon stays.
. "$(dirname "$0")/lib.sh"
e2e_start "$QV_BUILD/quelvar.exe"
w=$(e2e_main_window)
eval "$(xdotool getwindowgeometry --shell "$w")"
at() { drive_pixel $((X + $1)) $((Y + $2)); }
magenta() { # does window pixel (x, y) show the page's magenta stripe?
    local r g b
    read -r r g b < <(at "$1" "$2")
    [ $((r - g)) -gt 60 ] && [ $((b - g)) -gt 20 ]
}
# Window pixel (x, y) would show page pixel (x + 2, y + 9); from page row 72 on
# the stand-in's page has diagonal stripes, ((px + py) / 16) % 4 == 0 magenta.
# A y in the middle of a magenta band for column x:
band() { echo $(((64 - ($1 + 11) % 64) % 64 + 8 + 64 * $2)); }
# The logo: a blue shield face at (5, 5)-(20, 20).
read -r r g b < <(at 12 11)
[ $((b - r)) -gt 30 ] || fail "no blue logo at (12, 11): $r $g $b"
# The border bands never show the page; just inside them the page shows.
for k in 2 4 6; do
    for x in 0 1 2 499 500 501; do
        y=$(band "$x" "$k")
        ! magenta "$x" "$y" || fail "page drawn on the border at ($x, $y)"
    done
    for x in 4 497; do
        y=$(band "$x" "$k")
        magenta "$x" "$y" || fail "no page inside the content area at ($x, $y): $(at "$x" "$y")"
    done
done
for x in 100 200 300; do
    for y in 608 609 610; do
        [ $((((x + 2 + y + 9) % 64))) -ge 4 ] && [ $((((x + 2 + y + 9) % 64))) -le 12 ] || continue
        ! magenta "$x" "$y" || fail "page drawn on the bottom band at ($x, $y)"
    done
done
# The close button lights up red-orange under the pointer.
read -r r0 g0 b0 < <(at 482 4)
! e2e_close_lit "$w" || fail "close button lit before the pointer came: $r0 $g0 $b0"
e2e_hover_until $((X + 482)) $((Y + 10)) e2e_close_lit "$w" || fail "close button not lit: $r0 $g0 $b0 -> $(at 482 4)"
# The title bar drags the window.
xdotool mousemove $((X + 200)) $((Y + 15))
xdotool mousedown 1
for s in 1 2 3 4 5 6 7 8; do xdotool mousemove $((X + 200 + 5 * s)) $((Y + 15 + 4 * s)); done
xdotool mouseup 1
x0=$X y0=$Y
moved() {
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$X" = $((x0 + 40)) ] && [ "$Y" = $((y0 + 32)) ]
}
e2e_until 10 moved || fail "dragged from $x0,$y0 to $X,$Y"
# Minimise: the window becomes an icon (Wine draws a minimised window
# without a window manager as a small bar), the tray icon stays.
e2e_hover_until $((X + 449)) $((Y + 10)) e2e_minimise_lit "$w" || fail "the minimise button does not light under the pointer"
xdotool click 1
minimised() {
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" != 502 ] || e2e_gone "$w"
}
e2e_until 10 minimised || fail "not minimised"
e2e_find_tray_icon >/dev/null || fail "the tray icon went with the window"
[ ! -s "$WORK/rc" ] || fail "minimising ended the program"
# 退出 from the tray ends it from there.
read -r ix iy < <(e2e_tray_icon) || fail "no tray icon"
menu=$(e2e_popup_at "$ix" "$iy") || fail "no pop-up menu"
e2e_click_row "$menu" 3 3
rc=$(e2e_wait_rc 20)
[ "$rc" = 0 ] || fail "exit code $rc"
echo "ok: logo; bands free of the page; close lit; dragged by (40, 32); minimised with the tray icon kept; 退出 gave 0"
