#!/bin/bash
# The tray icon is there from the moment the window shows and while the
# program runs; a right click on it pops up
# exactly three rows, the first greyed; "访问官网" hands the site's URL to the
# default browser (recorded) and the program keeps running; dismissing the
# menu runs nothing; "退出" ends the program with exit code 0 and the icon goes.
. "$(dirname "$0")/lib.sh"
urls="$WORK/urls.txt"
# No icon is in the tray before the program starts.
e2e_sweep_tray
no_icon() { ! e2e_find_tray_icon >/dev/null; }
e2e_until 5 no_icon || fail "a tray icon is there before the program starts"
e2e_start "$QV_BUILD/quelvar.exe" QV_URL_LOG="$(drive_winpath "$urls")"
# The icon enters the tray while the window is built, before it is shown: it
# is there the moment the window is first seen mapped.
w=$(e2e_window Quelvar) || fail "no main window"
e2e_find_tray_icon >/dev/null || fail "no tray icon when the main window mapped"
e2e_until 20 drive_drawn "$w" || fail "the main window did not draw its skin and page"
read -r ix iy < <(e2e_tray_icon) || fail "no tray icon"

menu=$(e2e_popup_at "$ix" "$iy") || fail "no pop-up menu"
eval "$(xdotool getwindowgeometry --shell "$menu")"
row=$(((HEIGHT - 6) / 3))
[ "$row" -ge 12 ] && [ "$row" -le 26 ] || fail "pop-up of ${WIDTH}x$HEIGHT is not three rows"
# Row 1 is drawn greyed (grey text, never darker than 128 a channel); the
# other rows' text is black (once the menu has drawn them).
rows_drawn() {
    g1=$(e2e_darkest $((X + 4)) $((Y + 3)) $((WIDTH - 8)) "$row")
    g2=$(e2e_darkest $((X + 4)) $((Y + 3 + row)) $((WIDTH - 8)) "$row")
    g3=$(e2e_darkest $((X + 4)) $((Y + 3 + 2 * row)) $((WIDTH - 8)) "$row")
    [ "$g2" -lt 300 ] && [ "$g3" -lt 300 ]
}
e2e_until 10 rows_drawn || fail "rows' darkest pixels $g1 $g2 $g3: rows 2 and 3 show no text"
[ "$g1" -ge 350 ] || fail "rows' darkest pixels $g1 $g2 $g3: the first is not greyed"
e2e_click_row "$menu" 2 3
e2e_until 10 test -s "$urls" || fail "the site was not opened"
[ "$(cat "$urls" 2>/dev/null)" = "http://www.quelvar.test" ] || fail "browser got '$(cat "$urls" 2>/dev/null)'"
[ ! -s "$WORK/rc" ] || fail "the program ended"

menu=$(e2e_popup_at "$ix" "$iy") || fail "no pop-up menu the second time"
e2e_click_row "$menu" 2 3
opened_twice() { [ "$(wc -l <"$urls")" -ge 2 ]; }
e2e_until 10 opened_twice || fail "the site was not opened a second time"
[ "$(wc -l <"$urls")" = 2 ] || fail "the site was not opened a second time"

menu=$(e2e_popup_at "$ix" "$iy") || fail "no pop-up menu the third time"
xdotool key Escape
e2e_until 10 e2e_gone "$menu" || fail "Escape did not close the menu"
# Whatever dismissing ran would show by the end of the run (checked below).

menu=$(e2e_popup_at "$ix" "$iy") || fail "no pop-up menu the fourth time"
e2e_click_row "$menu" 3 3
rc=$(e2e_wait_rc 20)
[ "$rc" = 0 ] || fail "exit code $rc after 退出"
[ "$(wc -l <"$urls")" = 2 ] || fail "dismissing the menu opened the site"
icon_gone() { ! e2e_find_tray_icon >/dev/null; }
e2e_until 10 icon_gone || fail "the tray icon stayed"
echo "ok: three rows, the first greyed; the site opened twice; dismissed; 退出 ended with 0"
