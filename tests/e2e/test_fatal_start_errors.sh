#!/bin/bash
# A template cut short, and a start window the template lacks, each show the
# framework's error box captioned "错误" with its exact text, and end with
# exit code -1 (255).
. "$(dirname "$0")/lib.sh"
for case in cut:载入窗口模板数据段出错! badstart:载入启动窗口失败; do
    exe=quelvar_${case%%:*}.exe
    want="运行时出错!||错误信息：${case#*:}|"
    e2e_start "$QV_BUILD/$exe" WINEDEBUG=trace+msgbox
    box=$(e2e_window_of_class "$exe" 30) || fail "$exe: no error box"
    name=$(xdotool getwindowname "$box")
    [ "$name" = "错误" ] || fail "$exe: box captioned '$name'"
    text=$(e2e_box_texts "$WORK/out")
    [ "$text" = "$want" ] || fail "$exe: box text '$text', wanted '$want'"
    e2e_dismiss "$box" Return || fail "$exe: the box does not close"
    rc=$(e2e_wait_rc 20)
    [ "$rc" = 255 ] || fail "$exe: exit code $rc"
    rm -f "$WORK/rc"
    echo "ok: $exe: box \"错误\": $text; exit 255"
done
