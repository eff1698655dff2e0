# shellcheck shell=bash
# Shared steps of the end-to-end runs: start the program under Wine, find its
# window, drive it with xdotool, read its exit code. Needs DISPLAY and a
# prepared WINEPREFIX (tools/test-all makes both). Starting, waiting for
# windows, telling the program's processes and ending them are the driving
# library's (tools/drive.sh), as for the benchmarks and the run command.
#
# Every step waits for something it can see (a window, a pixel, a file), never
# for a fixed time. The limits of those waits are in seconds on a machine that
# runs Wine natively; QV_E2E_SCALE multiplies them (tools/test-all sets it
# where 32-bit Wine runs emulated, 5 to 20 times slower).
set -euo pipefail
: "${QV_BUILD:?}" "${QV_SOURCE:?}" "${DISPLAY:?an X display is needed}"
. "$QV_SOURCE/tools/drive.sh"
WORK=$(mktemp -d)
DRIVE_WORK=$WORK
trap 'e2e_cleanup' EXIT
E2E_SCALE=${QV_E2E_SCALE:-1}

e2e_cleanup() {
    drive_stop
    rm -rf "$WORK"
}

# fail MESSAGE: ends the run, keeping a screenshot of the screen as it was.
fail() {
    local shots="$QV_BUILD/e2e-failures" shot
    shot="$shots/$(basename "$0" .sh)-$(date +%H%M%S).png"
    echo "FAIL: $*" >&2
    mkdir -p "$shots" && import -window root "$shot" 2>/dev/null && echo "screenshot: $shot" >&2
    exit 1
}

# e2e_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds;
# fails after SECONDS (scaled).
e2e_until() {
    local seconds=$(($1 * E2E_SCALE))
    shift
    drive_until "$seconds" "$@"
}

# e2e_start EXE [ENV=VALUE ...]: starts the program; its output lands in
# $WORK/out, its exit code in $WORK/rc.
e2e_start() {
    drive_start --out "$WORK/out" --rc "$WORK/rc" "$@"
    E2E_EXE=$DRIVE_EXE
}

# e2e_ours PID: the process runs this run's program (any process does while
# none is started).
e2e_ours() {
    [ -n "${E2E_EXE:-}" ] || return 0
    drive_runs "$1" "$E2E_EXE"
}

# e2e_search ARGS...: xdotool search for visible windows (all conditions
# must hold), of this run's program only once one is started: windows left
# by another run are never taken for this one's.
e2e_search() {
    local w
    for w in $(xdotool search --all --onlyvisible "$@" 2>/dev/null); do
        e2e_ours "$(xdotool getwindowpid "$w" 2>/dev/null)" && echo "$w"
    done
    return 0
}

e2e_ended() { [ -s "$WORK/rc" ]; }

# e2e_wait_rc [SECONDS]: waits for the program to end; prints its exit code.
e2e_wait_rc() {
    e2e_until "${1:-20}" e2e_ended || fail "the program did not end"
    cat "$WORK/rc"
}

# e2e_window NAME [SECONDS]: the id of the first window of this run's program
# whose title matches, once the X server has mapped it (drive_window: the same
# wait the benchmarks use, it listens for the map, no polling).
e2e_window() {
    drive_window ${E2E_EXE:+--program "$E2E_EXE"} "$1" $((${2:-30} * E2E_SCALE))
}

# e2e_window_of_class CLASSNAME [SECONDS]: the same for a window of the class
# (Wine names every window's class after its program, a message box's too).
e2e_window_of_class() {
    drive_window ${E2E_EXE:+--program "$E2E_EXE"} --class "$1" "" $((${2:-30} * E2E_SCALE))
}

# e2e_gone WINDOW: the window no longer exists or is no longer viewable.
e2e_gone() {
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable
}

# e2e_hover_until X Y COMMAND...: puts the pointer at (X, Y) and nudges it by
# a pixel until COMMAND succeeds, as a user moves the mouse until a button or
# row lights: a window that has only just appeared may miss the first move.
e2e_hover_until() {
    local x=$1 y=$2 k=0
    shift 2
    _e2e_nudge() {
        xdotool mousemove "$((x + k))" "$y"
        k=$((1 - k))
        "$@"
    }
    e2e_until 10 _e2e_nudge "$@"
}

# e2e_close_lit WINDOW, e2e_minimise_lit WINDOW: the caption button is lit,
# as it is under the pointer (close red-orange, minimise light blue).
e2e_close_lit() {
    local r g b
    read -r r g b < <(drive_window_pixel "$1" 482 4) || return 1
    [ $((r - g)) -gt 80 ]
}
e2e_minimise_lit() {
    local r g b
    read -r r g b < <(drive_window_pixel "$1" 449 4) || return 1
    [ $((g - r)) -gt 80 ]
}

# e2e_main_window: waits for the main window to show and draw its skin and
# the page (drive_drawn); prints its id.
e2e_main_window() {
    local w
    w=$(e2e_window Quelvar) || fail "no main window"
    e2e_until 20 drive_drawn "$w" || fail "the main window did not draw its skin and page"
    echo "$w"
}

# e2e_focus WINDOW: gives the window the keyboard focus (there is no window
# manager to route keys sent to a window) and waits until it has it.
e2e_focus() {
    _e2e_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
    e2e_until 10 eval "xdotool windowfocus $1 2>/dev/null; _e2e_has_focus $1"
}

# e2e_press WINDOW KEY: presses a key in the window.
e2e_press() {
    e2e_focus "$1" || fail "window $1 does not take the focus"
    xdotool key "$2"
}

# e2e_dismiss WINDOW KEY: presses the key until the window is gone (a box
# that has just appeared may not take keys yet).
e2e_dismiss() {
    local i
    for i in 1 2 3 4 5; do
        e2e_press "$1" "$2"
        e2e_until 2 e2e_gone "$1" && return 0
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

# e2e_tray_window: Wine's tray window: "Wine System Tray" (Wine 8), or the
# unnamed window of Wine's explorer.exe at the top left (Wine 10).
e2e_tray_window() {
    local t
    t=$(xdotool search --onlyvisible --name "Wine System Tray" 2>/dev/null | head -n 1)
    [ -n "$t" ] || t=$(xdotool search --onlyvisible --classname explorer.exe 2>/dev/null | head -n 1)
    [ -n "$t" ] && echo "$t"
}

# e2e_find_tray_icon: "X Y" of the middle of the first (leftmost) program
# icon, a blue shield, in Wine's tray window; fails while there is none.
e2e_find_tray_icon() {
    local t X Y WIDTH HEIGHT SCREEN WINDOW
    t=$(e2e_tray_window) && [ -n "$t" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$t")"
    drive_pixels "$X" "$Y" "$WIDTH" "$HEIGHT" |
        awk -v ox="$X" -v oy="$Y" '
            { if ($5 - $3 > 60 && $5 > 150) { n++; px[n] = $1; py[n] = $2; if (n == 1 || $1 < minx) minx = $1 } }
            END {
                for (i = 1; i <= n; i++) if (px[i] < minx + 16) { m++; sx += px[i]; sy += py[i] }
                if (m < 20) exit 1
                printf "%d %d\n", ox + sx / m, oy + sy / m
            }'
}

# e2e_sweep_tray: the pointer passes over the tray, which drops the icons
# that programs ended without removing (Wine keeps them until then).
e2e_sweep_tray() {
    local t X Y WIDTH HEIGHT SCREEN WINDOW x
    t=$(e2e_tray_window) && [ -n "$t" ] || return 0
    eval "$(xdotool getwindowgeometry --shell "$t")"
    for ((x = X + 4; x < X + WIDTH; x += 8)); do xdotool mousemove "$x" $((Y + HEIGHT - 12)); done
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT + 40))
}

# e2e_tray_icon: waits for the program's tray icon, once the tray is swept
# of the icons of ended programs; prints "X Y".
e2e_tray_icon() {
    local at=''
    e2e_sweep_tray
    _e2e_icon_found() { at=$(e2e_find_tray_icon); }
    e2e_until 20 _e2e_icon_found || return 1
    echo "$at"
}

# e2e_popup_at X Y: right-clicks there and prints the pop-up menu's window id:
# the new window tall enough for the menu's three rows (the icon's tooltip,
# one line, may show up as well).
e2e_popup_at() {
    local before m=
    before=$(e2e_search --name "" | sort)
    xdotool mousemove "$1" "$2"
    # Wine pops the menu up on the release; a press and release in one go is
    # taken for a click that closes it again at once.
    xdotool mousedown 3
    sleep 0.3
    xdotool mouseup 3
    _e2e_new_window() {
        local id HEIGHT X Y WIDTH SCREEN WINDOW
        for id in $(comm -13 <(echo "$before") <(e2e_search --name "" | sort)); do
            eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
            [ "${HEIGHT:-0}" -ge 42 ] && { m=$id; return 0; }
        done
        return 1
    }
    e2e_until 10 _e2e_new_window || return 1
    echo "$m"
}

# e2e_menu_row MENU ROW ROWS: the screen point at the middle of a menu row.
e2e_menu_row() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$((X + WIDTH / 2)) $((Y + 3 + (HEIGHT - 6) * (2 * $2 - 1) / (2 * $3)))"
}

# e2e_lit X Y: the screen pixel is drawn in the menu's highlight (a dark
# blue background), as a row under the pointer is.
e2e_lit() {
    local r g b
    read -r r g b < <(drive_pixel "$1" "$2") || return 1
    [ $((b - r)) -gt 60 ] && [ "$r" -lt 100 ]
}

# e2e_click_row MENU ROW ROWS: clicks that row of a shown menu, once the menu
# has shown that it takes input by lighting the row under the pointer.
e2e_click_row() {
    local mx my X Y WIDTH HEIGHT SCREEN WINDOW
    read -r mx my < <(e2e_menu_row "$1" "$2" "$3")
    eval "$(xdotool getwindowgeometry --shell "$1")"
    # Checked at the row's left margin, clear of its text.
    e2e_hover_until "$mx" "$my" e2e_lit $((X + 6)) "$my" ||
        fail "menu row $2 does not light under the pointer"
    xdotool click 1
}

# e2e_darkest X Y W H: the lowest red+green+blue sum in a screen rectangle.
e2e_darkest() {
    drive_pixels "$@" | awk 'BEGIN{m=999} {s=$3+$4+$5; if (s<m) m=s} END{print int(m)}'
}
