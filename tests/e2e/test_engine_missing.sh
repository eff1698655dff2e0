#!/bin/bash
# Without wke.dll the program warns ("告警:"), then reports the missing
# library ("DLL ERROR") and ends with -1 before its window is ever shown.
# A library that lacks one function fails only when that function is first
# called: here, at the first character typed into the page.
. "$(dirname "$0")/lib.sh"
mkdir -p "$WORK/bare" "$WORK/nokeypress"
cp "$QV_BUILD/quelvar.exe" "$WORK/bare/"
e2e_start "$WORK/bare/quelvar.exe" WINEDEBUG=trace+msgbox
for caption in "告警:" "DLL ERROR"; do
    box=$(e2e_window_of_class quelvar.exe 30) || fail "no \"$caption\" box"
    [ "$(xdotool getwindowname "$box")" = "$caption" ] || fail "box '$(xdotool getwindowname "$box")', wanted '$caption'"
    [ -z "$(e2e_search --name Quelvar)" ] || fail "the main window was shown"
    e2e_dismiss "$box" Return || fail "the \"$caption\" box does not close"
done
rc=$(e2e_wait_rc 20)
[ "$rc" = 255 ] || fail "exit code $rc without wke.dll"
texts=$(e2e_box_texts "$WORK/out")
want1='浏览框EX组件需要wke.dll支持方可使用(文件在 砚池码目录\lib\qv_ui\wke.dll) 请将wke.dll 放入到源码或程序根目录'
want2='同目录下无法找到DLL文件:"wke.dll".请与作者联系.'
[ "$texts" = "$want1"$'\n'"$want2" ] || fail "box texts: $texts"

rm -f "$WORK/rc"
cp "$QV_BUILD/quelvar.exe" "$WORK/nokeypress/"
cp "$QV_BUILD/nokeypress/wke.dll" "$WORK/nokeypress/"
log="$WORK/wke.log"
e2e_start "$WORK/nokeypress/quelvar.exe" WINEDEBUG=trace+msgbox QV_WKE_LOG="$(drive_winpath "$log")"
w=$(e2e_main_window)
eval "$(xdotool getwindowgeometry --shell "$w")"
xdotool mousemove $((X + 200)) $((Y + 200))
xdotool click 1
e2e_until 10 grep -q "^wkeMouseEvent 1 0x202 " "$log" || fail "the click did not reach the page"
[ ! -s "$WORK/rc" ] || fail "ended before a character was typed"
e2e_press "$w" a
box=$(e2e_window "DLL ERROR" 20) || fail "no DLL ERROR box at the first character"
e2e_dismiss "$box" Return || fail "the box does not close"
rc=$(e2e_wait_rc 20)
[ "$rc" = 255 ] || fail "exit code $rc"
text=$(e2e_box_texts "$WORK/out")
[ "$text" = '无法定位DLL文件:"wke.dll"当中的"wkeKeyPress"函数.' ] || fail "box text: $text"
# The program took its tray icon with it: no icon is left for the pointer to
# clear away.
icon_gone() { ! e2e_find_tray_icon >/dev/null; }
e2e_until 5 icon_gone || fail "the tray icon stayed after the fatal end"
echo "ok: 告警 then DLL ERROR, exit 255; missing wkeKeyPress fails at the first character, no tray icon left"
