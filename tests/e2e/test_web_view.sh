#!/bin/bash
# The stand-in engine's page shows in the window, blended over the skin; a
# left click at window (100, 100) reaches the engine at page (102, 109).
. "$(dirname "$0")/lib.sh"
log="$WORK/wke.log"
e2e_start "$QV_BUILD/quelvar.exe" QV_WKE_LOG="$(drive_winpath "$log")"
w=$(e2e_main_window)
eval "$(xdotool getwindowgeometry --shell "$w")"
grep -q "^wkeLoadURLW 1 http://www.quelvar.test/mima/$" "$log" || fail "page not loaded: $(head -c 600 "$log")"
# Window pixel (x, y) shows page pixel (x + 2, y + 9); the stand-in's page has
# diagonal stripes from page row 72 on: ((px + py) / 16) % 4 is 0 magenta, 2 teal.
checked=0
for wy in 150 300 450 560; do
    for wx in 40 120 200 280 360 440; do
        s=$(((((wx + 2) + (wy + 9)) / 16) % 4))
        case $s in 0 | 2) ;; *) continue ;; esac
        # Stay clear of stripe edges.
        [ $((((wx + 2) + (wy + 9)) % 16)) -ge 3 ] && [ $((((wx + 2) + (wy + 9)) % 16)) -le 12 ] || continue
        read -r r g b < <(drive_pixel $((X + wx)) $((Y + wy)))
        if [ "$s" = 0 ]; then
            [ $((r - g)) -gt 40 ] || fail "($wx,$wy) should show magenta over the skin: $r $g $b"
        else
            [ $((g - r)) -gt 25 ] || fail "($wx,$wy) should show teal over the skin: $r $g $b"
        fi
        checked=$((checked + 1))
    done
done
[ "$checked" -ge 6 ] || fail "too few stripe pixels checked ($checked)"
e2e_hover_until $((X + 100)) $((Y + 100)) grep -q "^wkeMouseEvent 1 0x200 10[23] 109 " "$log" ||
    fail "the pointer's moves do not reach the page"
xdotool mousemove $((X + 100)) $((Y + 100))
xdotool click 1
e2e_until 10 grep -q "0x202 102 109" "$log" || true
grep -q "^wkeMouseEvent 1 0x201 102 109 1$" "$log" || fail "press: $(grep wkeMouse "$log" | head)"
grep -q "^wkeMouseEvent 1 0x202 102 109 0$" "$log" || fail "release: $(grep wkeMouse "$log" | head)"
e2e_press "$w" alt+F4
rc=$(e2e_wait_rc 20)
[ "$rc" = 0 ] || fail "exit code $rc"
grep -q "^wkeDestroyWebView 1$" "$log" && [ "$(tail -n 1 "$log")" = wkeShutdown ] || fail "engine not shut down"
echo "ok: $checked stripe pixels blended over the skin; click at (100,100) reached page (102,109)"
