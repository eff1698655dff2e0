#!/bin/bash
# The tray icon is there while the program runs; a right click on it pops up
# exactly three rows, the first greyed; "访问官网" hands the site's URL to the
# default browser (recorded) and the program keeps running; dismissing the
# menu runs nothing; "退出" ends the program with exit code 0 and the icon goes.
. "$(dirname "$0")/lib.sh"
urls="$WORK/urls.txt"
e2e_start "$QV_BUILD/quelvar.exe" QV_URL_LOG="$(e2e_winpath "$urls")"
w=$(e2e_window Quelvar) || fail "no main window"
read -r ix iy < <(e2e_tray_icon) || fail "no tray icon"
sleep 1

menu=$(e2e_popup_at "$ix" "$iy") || fail "no pop-up menu"
eval "$(xdotool getwindowgeometry --shell "$menu")"
row=$(((HEIGHT - 6) / 3))
[ "$row" -ge 12 ] && [ "$row" -le 26 ] || fail "pop-up of ${WIDTH}x$HEIGHT is not three rows"
# Row 1 is drawn greyed (grey text, never darker than 128 a channel); the
# other rows' text is black.
g1=$(e2e_darkest $((X + 4)) $((Y + 3)) $((WIDTH - 8)) "$row")
g2=$(e2e_darkest $((X + 4)) $((Y + 3 + row)) $((WIDTH - 8)) "$row")
g3=$(e2e_darkest $((X + 4)) $((Y + 3 + 2 * row)) $((WIDTH - 8)) "$row")
[ "$g1" -ge 350 ] && [ "$g2" -lt 300 ] && [ "$g3" -lt 300 ] ||
    fail "rows' darkest pixels $g1 $g2 $g3: the first is not greyed"
e2e_click_row "$menu" 2 3
for _ in $(seq 50); do [ -s "$urls" ] && break; sleep 0.1; done
[ "$(cat "$urls" 2>/dev/null)" = "http://www.quelvar.test" ] || fail "browser got '$(cat "$urls" 2>/dev/null)'"
[ ! -s "$WORK/rc" ] || fail "the program ended"

menu=$(e2e_popup_at "$ix" "$iy") || fail "no pop-up menu the second time"
e2e_click_row "$menu" 2 3
for _ in $(seq 50); do [ "$(wc -l <"$urls")" -ge 2 ] && break; sleep 0.1; done
[ "$(wc -l <"$urls")" = 2 ] || fail "the site was not opened a second time"

menu=$(e2e_popup_at "$ix" "$iy") || fail "no pop-up menu the third time"
xdotool key Escape
sleep 1
[ "$(wc -l <"$urls")" = 2 ] && [ ! -s "$WORK/rc" ] || fail "dismissing the menu did something"

menu=$(e2e_popup_at "$ix" "$iy") || fail "no pop-up menu the fourth time"
e2e_click_row "$menu" 3 3
rc=$(e2e_wait_rc 20)
[ "$rc" = 0 ] || fail "exit code $rc after 退出"
for _ in $(seq 50); do
    xdotool search --onlyvisible --name "Wine System Tray" >/dev/null 2>&1 || break
    sleep 0.1
done
! xdotool search --onlyvisible --name "Wine System Tray" >/dev/null 2>&1 || fail "the tray icon stayed"
echo "ok: three rows, the first greyed; the site opened twice; dismissed; 退出 ended with 0"
