# shellcheck shell=bash
# shellcheck disable=SC2034 # the DRIVE_ variables are the callers'
# Sourced (bash): drives a Windows program of ours under Wine on an X screen,
# the one way the end-to-end runs, the benchmarks and the run command do:
# starts it, waits for its windows, tells its processes from others' and
# ends it. Needs DISPLAY. Wine's environment is tools/wine.sh's (qv_wine_env:
# the caller's WINEPREFIX or the default one, made on the first start when
# missing).
#
# Starting and waiting
#   drive_start [--out FILE|-] [--rc FILE] EXE [ENV=VALUE ...] [-- ARGS ...]
#       Starts EXE in the background under the Wine of its build (read from
#       its PE header): the loader itself where Wine runs natively, with the
#       program's locale and the ENV assignments on its command alone. Its
#       output goes to FILE (default: a new file in DRIVE_WORK; "-": this
#       shell's). Sets DRIVE_PID, DRIVE_EXE (EXE's absolute path), DRIVE_OUT
#       and DRIVE_T0 (the launch, microseconds since the epoch).
#       Without --rc, DRIVE_PID is the Wine process itself and its exit code
#       is read with `wait` (or drive_close) in this shell. With --rc, a shell
#       (DRIVE_PID) waits for it and writes its exit code to FILE, where
#       subshells can read it too.
#   drive_window [--program EXE] [--class NAME] PATTERN SECONDS
#       Prints the id of the first window whose title matches PATTERN (a
#       Python regular expression) once the X server has mapped it (or at
#       once if it is mapped already); with --program, a window of a process
#       running EXE only (see drive_runs); with --class, of that WM_CLASS.
#       Fails after SECONDS.
#   drive_launch EXE PATTERN SECONDS [ENV=VALUE ...] [-- ARGS ...]
#       The timed start: listens to the X server for the window of EXE whose
#       title matches PATTERN, then starts EXE (drive_start, no --rc) and
#       sleeps until the window is mapped or the program has ended. Sets what
#       drive_start sets and DRIVE_WIN (empty when no window came in time),
#       DRIVE_US (launch to the X server's MapNotify, microseconds) and
#       DRIVE_RC (the exit code when the program ended before its window
#       came, else empty). Returns 2 when the listening does not start.
#   drive_until SECONDS COMMAND...
#       Runs COMMAND every 0.1 s until it succeeds; fails after SECONDS.
#
# Telling processes
#   drive_runs PID EXE          the process runs EXE: its command line holds
#                               EXE or EXE's Windows form (Z:, backslashes);
#                               Wine shows either, depending on its version
#   drive_program_pid PID EXE [WINDOW]
#                               prints the process that runs EXE: WINDOW's
#                               (its _NET_WM_PID) when given and it runs EXE,
#                               else PID or the first of its descendants that
#                               does. Wine may run the program in a process of
#                               its own: 32-bit Wine 10 does, apart from the
#                               process started, which waits for it.
#   drive_alive PID             the process exists and has not ended (no fork)
#   drive_winpath PATH          prints PATH as Wine's programs see it (Z:, backslashes)
#
# Ending
#   drive_close PID WINDOW      Alt+F4 to the window (three tries, 3 s each),
#                               then a kill if need be; reaps the process, so
#                               call it in the shell that started it. Sets
#                               DRIVE_CLOSE_RC to its exit code, or "killed".
#   drive_stop                  ends every program this shell started that
#                               still runs (for an EXIT trap)
#
# Looking
#   drive_pixels X Y W H        the screen rectangle's pixels, "X Y R G B" a
#                               line (0-255, the position relative to it)
#   drive_pixel X Y             one screen pixel, "R G B"
#   drive_window_pixel WIN X Y  a point of the window, "R G B"
#   drive_drawn WIN             the main window shows its skin and the page
#
# DRIVE_WORK: the folder for the files of the runs (default: a new folder,
# removed by drive_stop).
. "$(dirname "${BASH_SOURCE[0]}")/wine.sh"

# Debian's own Python: starts fast (a version manager's shim may take a second).
DRIVE_PY=/usr/bin/python3
[ -x "$DRIVE_PY" ] || DRIVE_PY=python3
DRIVE_WORK=${DRIVE_WORK:-}
_DRIVE_OWN_WORK=
declare -gA _DRIVE_EXE=() _DRIVE_ARCH=() # every program started: its executable; each one's build
DRIVE_PID='' DRIVE_EXE='' DRIVE_OUT='' DRIVE_T0='' DRIVE_RC='' DRIVE_WIN='' DRIVE_US=0 DRIVE_CLOSE_RC=''

_drive_work() {
    [ -n "$DRIVE_WORK" ] && return 0
    DRIVE_WORK=$(mktemp -d "${TMPDIR:-/tmp}/qv-drive.XXXXXX")
    _DRIVE_OWN_WORK=1
}

# Microseconds since the epoch, without a fork.
drive_now_us() {
    echo "${EPOCHREALTIME/[.,]/}"
}

drive_start() {
    local out='' rc='' exe arch envs=() args=()
    while :; do
        case "${1:-}" in
        --out) out=$2; shift 2 ;;
        --rc) rc=$2; shift 2 ;;
        *) break ;;
        esac
    done
    exe=${1:?usage: drive_start [--out FILE] [--rc FILE] EXE [ENV=VALUE ...] [-- ARGS ...]}
    shift
    [ "${exe#/}" != "$exe" ] || exe=$PWD/$exe
    while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    args=("$@")
    arch=${_DRIVE_ARCH[$exe]:-}
    if [ -z "$arch" ]; then
        arch=$(qv_pe_arch "$exe") || return 2
        _DRIVE_ARCH[$exe]=$arch
    fi
    qv_wine_program "$arch" || return 2
    if [ -z "$out" ]; then
        _drive_work
        out="$DRIVE_WORK/$(basename "$exe").$RANDOM.out"
    fi
    DRIVE_EXE=$exe DRIVE_OUT=$out DRIVE_RC=''
    [ -z "$rc" ] || rm -f "$rc"
    DRIVE_T0=${EPOCHREALTIME/[.,]/}
    (
        set +e
        [ "$out" = - ] || exec >"$out" 2>&1
        [ -n "$rc" ] || exec env "${QV_WINE_ENV[@]}" "${envs[@]}" "${QV_WINE_CMD[@]}" "$exe" "${args[@]}"
        env "${QV_WINE_ENV[@]}" "${envs[@]}" "${QV_WINE_CMD[@]}" "$exe" "${args[@]}"
        echo $? >"$rc"
    ) &
    DRIVE_PID=$!
    _DRIVE_EXE[$DRIVE_PID]=$exe
}

drive_window() {
    local opts=() found
    while [ "${1:-}" = --program ] || [ "${1:-}" = --class ]; do
        opts+=("$1" "$2")
        shift 2
    done
    found=$("$DRIVE_PY" -I -S "$QV_TOOLS/xwait.py" "${opts[@]}" "$1" "$2" -) || return 1
    echo "${found%% *}"
}

drive_launch() {
    local exe=$1 pattern=$2 limit=$3 tag waiter t st ended rc=0
    shift 3
    _drive_work
    [ "${exe#/}" != "$exe" ] || exe=$PWD/$exe
    tag="$DRIVE_WORK/$(basename "$exe").$RANDOM"
    DRIVE_WIN='' DRIVE_US=0
    "$DRIVE_PY" -I -S "$QV_TOOLS/xwait.py" --program "$exe" "$pattern" "$limit" "$tag.ready" \
        >"$tag.map" 2>"$tag.xwait" &
    waiter=$!
    t=200
    while [ ! -s "$tag.ready" ] && drive_alive "$waiter" && [ $t -gt 0 ]; do
        sleep 0.02
        t=$((t - 1))
    done
    if [ ! -s "$tag.ready" ]; then
        kill "$waiter" 2>/dev/null || true
        wait "$waiter" 2>/dev/null || true
        echo "error: xwait.py did not start listening: $(cat "$tag.xwait")" >&2
        return 2
    fi
    if ! drive_start --out "$tag.out" "$exe" "$@"; then
        kill "$waiter" 2>/dev/null || true
        wait "$waiter" 2>/dev/null || true
        return 2
    fi
    # Sleep until the window is there or the program has ended.
    while :; do
        st=0
        ended=
        wait -n -p ended "$waiter" "$DRIVE_PID" || st=$?
        if [ "$ended" = "$waiter" ]; then
            rc=$st
            break
        elif [ "$ended" = "$DRIVE_PID" ]; then
            DRIVE_RC=$st
            sleep 0.2 # a window mapped just before the end still counts
            kill "$waiter" 2>/dev/null || true
            wait "$waiter" 2>/dev/null || rc=$?
            break
        elif [ -z "$ended" ]; then
            break
        fi
    done
    if [ "$rc" = 0 ] && [ -s "$tag.map" ]; then
        local w t1
        read -r w t1 <"$tag.map"
        DRIVE_WIN=$w
        DRIVE_US=$((t1 - DRIVE_T0))
    elif [ "$rc" = 2 ]; then
        echo "error: xwait.py: $(cat "$tag.xwait")" >&2
    fi
    return 0
}

drive_until() {
    local end=$((SECONDS + $1 + 1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

drive_runs() {
    local argv=() cmd
    { mapfile -d '' -t argv <"/proc/$1/cmdline"; } 2>/dev/null || return 1
    cmd="${argv[*]}"
    case "$cmd" in
    *"$2"* | *"Z:${2//\//\\}"*) return 0 ;;
    esac
    return 1
}

drive_program_pid() {
    local pid=$1 exe=$2 c w
    if [ -n "${3:-}" ] && w=$(xdotool getwindowpid "$3" 2>/dev/null) && drive_runs "$w" "$exe"; then
        echo "$w"
        return 0
    fi
    if drive_runs "$pid" "$exe"; then
        echo "$pid"
        return 0
    fi
    # shellcheck disable=SC2013 # the children are separated by spaces
    for c in $(cat "/proc/$pid/task/"*/children 2>/dev/null); do
        drive_program_pid "$c" "$exe" "" && return 0
    done
    return 1
}

drive_winpath() {
    local p="Z:$1"
    echo "${p//\//\\}"
}

drive_alive() {
    local line
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
    line=${line##*) }
    [ -n "$line" ] && [ "${line%% *}" != Z ]
}

drive_close() {
    local pid=$1 w=$2 t
    for _ in 1 2 3; do
        drive_alive "$pid" || break
        if [ -n "$w" ]; then
            xdotool windowfocus "$w" >/dev/null 2>&1 || true
            sleep 0.2
            xdotool key alt+F4 >/dev/null 2>&1 || true
        fi
        t=60
        while drive_alive "$pid" && [ $t -gt 0 ]; do sleep 0.05; t=$((t - 1)); done
    done
    if drive_alive "$pid"; then
        _drive_kill "$pid"
        sleep 0.5
        if drive_alive "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
        wait "$pid" 2>/dev/null || true
        DRIVE_CLOSE_RC=killed
        return 0
    fi
    if [ "$pid" = "$DRIVE_PID" ] && [ -n "$DRIVE_RC" ]; then
        DRIVE_CLOSE_RC=$DRIVE_RC # it ended, and was reaped, while its window was awaited
        return 0
    fi
    DRIVE_CLOSE_RC=0
    wait "$pid" 2>/dev/null || DRIVE_CLOSE_RC=$?
}

# Ends a program started here: the process started and, since the program
# may run in a process of its own (see drive_program_pid), whatever runs its
# executable.
_drive_kill() {
    local exe=${_DRIVE_EXE[$1]:-} p
    kill "$1" 2>/dev/null || true
    [ -n "$exe" ] || return 0
    for p in $(pgrep -f "$(basename "$exe")" 2>/dev/null); do
        if drive_runs "$p" "$exe"; then kill "$p" 2>/dev/null || true; fi
    done
}

drive_stop() {
    local pid
    for pid in "${!_DRIVE_EXE[@]}"; do
        if drive_alive "$pid"; then _drive_kill "$pid"; fi
    done
    if [ -n "$_DRIVE_OWN_WORK" ]; then
        rm -rf "$DRIVE_WORK"
        DRIVE_WORK='' _DRIVE_OWN_WORK=''
    fi
    return 0
}

drive_pixels() {
    import -window root -crop "${3}x${4}+$1+$2" -depth 8 txt:- 2>/dev/null |
        awk -F'[ ,:()]+' '/^[0-9]/ { printf "%d %d %d %d %d\n", $1, $2, $3, $4, $5 }'
}

drive_pixel() {
    drive_pixels "$1" "$2" 1 1 | awk '{ print $3, $4, $5; exit }'
}

drive_window_pixel() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    drive_pixel $((X + $2)) $((Y + $3))
}

# The blue logo at (12, 11) and, at (100, 155), the middle of one of the
# stand-in page's magenta stripes.
drive_drawn() {
    local r g b
    read -r r g b < <(drive_window_pixel "$1" 12 11) || return 1
    [ $((b - r)) -gt 30 ] || return 1
    read -r r g b < <(drive_window_pixel "$1" 100 155) || return 1
    [ $((r - g)) -gt 40 ]
}
