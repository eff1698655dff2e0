# Shared steps of the end-to-end runs: start the program under Wine, find its
# window, drive it with xdotool, read its exit code. Needs DISPLAY and a
# prepared WINEPREFIX (tools/test-all makes both).
set -euo pipefail
: "${QV_BUILD:?}" "${QV_SOURCE:?}" "${DISPLAY:?an X display is needed}"
WORK=$(mktemp -d)
trap 'e2e_cleanup' EXIT
E2E_PID=
RUN="$QV_SOURCE/tools/wine-run"

e2e_cleanup() {
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill "$E2E_PID" 2>/dev/null || true
        # Only this run's program, by its full path.
        [ -z "${E2E_EXE:-}" ] || pkill -f "$E2E_EXE" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}

fail() {
    echo "FAIL: $*" >&2
    [ -n "${E2E_SHOT:-}" ] || import -window root "$WORK/fail.png" 2>/dev/null || true
    exit 1
}

# e2e_start EXE [ENV=VALUE ...]: starts the program; its exit code lands in $WORK/rc.
e2e_start() {
    E2E_EXE=$1
    shift
    (set +e; env "$@" "$RUN" "$E2E_EXE" >"$WORK/out" 2>&1; echo $? >"$WORK/rc") &
    E2E_PID=$!
}

# e2e_wait_rc [SECONDS]: waits for the program to end; prints its exit code.
e2e_wait_rc() {
    local t=$((${1:-20} * 10))
    while [ ! -s "$WORK/rc" ] && [ $t -gt 0 ]; do sleep 0.1; t=$((t - 1)); done
    [ -s "$WORK/rc" ] || fail "the program did not end"
    cat "$WORK/rc"
}

# e2e_window NAME [SECONDS]: the id of the visible window whose title matches.
e2e_window() {
    local t=$((${2:-30} * 10)) w=
    while [ $t -gt 0 ]; do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
        t=$((t - 1))
    done
    return 1
}

# e2e_window_of_class CLASSNAME [SECONDS]: a visible window of the program's class.
e2e_window_of_class() {
    local t=$((${2:-30} * 10)) w=
    while [ $t -gt 0 ]; do
        w=$(xdotool search --onlyvisible --classname "$1" 2>/dev/null | head -n 1) || true
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
        t=$((t - 1))
    done
    return 1
}

# e2e_pixel X Y: the screen pixel's colour as "R G B" (0-255).
e2e_pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*(\s*\([0-9.]*\),\s*\([0-9.]*\),\s*\([0-9.]*\).*/\1 \2 \3/p' | head -n 1 |
        awk '{printf "%d %d %d\n", $1, $2, $3}'
}

# e2e_press WINDOW KEY: gives the window the keyboard focus and presses a key
# (there is no window manager to route keys sent to a window).
e2e_press() {
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.3
    xdotool key "$2"
}

# e2e_dismiss WINDOW KEY: presses the key until the window is gone (a box
# that has just appeared may not take keys yet).
e2e_dismiss() {
    local i
    for i in 1 2 3 4 5; do
        e2e_press "$1" "$2"
        for _ in $(seq 20); do
            xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
            xwininfo -id "$1" 2>/dev/null | grep IsViewable >/dev/null || return 0
            sleep 0.1
        done
    done
    return 1
}

# e2e_box_texts FILE: the texts of the message boxes in a Wine msgbox trace, one per line.
e2e_box_texts() {
    python3 - "$1" <<'PY'
import re, sys
def unescape(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            c = s[i + 1]
            if re.match(r"[0-9a-fA-F]{4}", s[i + 1:i + 5]):
                out.append(chr(int(s[i + 1:i + 5], 16)))
                i += 5
                continue
            out.append({"r": "\r", "n": "\n", "t": "\t"}.get(c, c))
            i += 2
            continue
        out.append(s[i])
        i += 1
    return "".join(out)
for line in open(sys.argv[1], encoding="latin-1"):
    m = re.search(r'MSGBOX_OnInit L"(.*)"', line)
    if m:
        print(unescape(m.group(1)).replace("\r\n", "|"))
PY
}

# e2e_winpath PATH: the path as Wine's programs see it (Z: is the root).
e2e_winpath() {
    local p="Z:$1"
    echo "${p//\//\\}"
}

# e2e_tray_icon: "X Y" of the first icon in Wine's own tray window.
e2e_tray_icon() {
    local t
    t=$(e2e_window "Wine System Tray" 20) || return 1
    eval "$(xdotool getwindowgeometry --shell "$t")"
    echo "$((X + 12)) $((Y + 32))"
}

# e2e_popup_at X Y: right-clicks there and prints the pop-up menu's window id.
e2e_popup_at() {
    local before after m i
    before=$(xdotool search --onlyvisible --name "" 2>/dev/null | sort)
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 3
    sleep 0.3
    xdotool mouseup 3
    for i in $(seq 40); do
        after=$(xdotool search --onlyvisible --name "" 2>/dev/null | sort)
        m=$(comm -13 <(echo "$before") <(echo "$after") | head -n 1)
        [ -n "$m" ] && { echo "$m"; return 0; }
        sleep 0.1
    done
    return 1
}

# e2e_menu_row MENU ROW ROWS: the screen point at the middle of a menu row.
e2e_menu_row() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$((X + WIDTH / 2)) $((Y + 3 + (HEIGHT - 6) * (2 * $2 - 1) / (2 * $3)))"
}

# e2e_click_row MENU ROW ROWS: clicks that row of a shown menu.
e2e_click_row() {
    local mx my
    read -r mx my < <(e2e_menu_row "$1" "$2" "$3")
    xdotool mousemove "$mx" "$my"
    sleep 0.3
    xdotool click 1
}

# e2e_darkest X Y W H: the lowest red+green+blue sum in a screen rectangle.
e2e_darkest() {
    import -window root -crop "${3}x${4}+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*(\s*\([0-9.]*\),\s*\([0-9.]*\),\s*\([0-9.]*\).*/\1 \2 \3/p' |
        awk 'BEGIN{m=999} {s=$1+$2+$3; if (s<m) m=s} END{print int(m)}'
}
