# shellcheck shell=bash
# shellcheck disable=SC2034 # QV_WINE_ENV and QV_WINE_CMD are the callers'
# Sourced (bash): how this project runs Wine, in one place for the run and
# test commands, tools/wine-run, tools/wine-tool, tools/wine-prefix, the
# driving library (tools/drive.sh) and the benchmarks.
#
#   qv_pe_machine EXE     the machine field of EXE's PE header, four hex digits
#                         (014c i386, 8664 x86-64); fails for a file that is no PE
#   qv_pe_arch EXE        the build EXE belongs to: win32 (i386) or win64 (x86-64)
#   qv_wine_how ARCH      how ARCH's programs run here: "native", or "emulated"
#                         (win32 where the kernel cannot run 32-bit code: 32-bit
#                         Wine in the root of tools/wine32-root, under QEMU)
#   qv_wine_env ARCH [PREFIX]
#                         exports Wine's environment: WINEPREFIX (PREFIX when
#                         given, else the caller's, else ~/.cache/quelvar/wine-ARCH),
#                         WINEDEBUG (default -all) and WINEDLLOVERRIDES (default
#                         "mscoree,mshtml=": no .NET or Gecko installer dialogs)
#   qv_wine_cmd ARCH wine|wineserver|program
#                         sets the arrays QV_WINE_CMD, the command of that Wine
#                         tool for ARCH (the loader or the server itself where
#                         Wine runs natively, no wrapper script), and
#                         QV_WINE_ENV, the assignments that go on that command
#                         alone (run it as: env "${QV_WINE_ENV[@]}" "${QV_WINE_CMD[@]}" ...).
#                         "program" is the loader with the programs' locale:
#                         QV_WINE_LOCALE, default zh_CN.UTF-8 (code page 936).
#                         The locale is never exported into the caller's shell:
#                         there it breaks xdotool's title matching.
#   qv_wine_program ARCH  what running a program of ARCH takes: Wine's
#                         environment (qv_wine_env, the caller's WINEPREFIX),
#                         the prefix made when it is missing (saying so on
#                         stderr), and QV_WINE_CMD/QV_WINE_ENV of "program"
#   qv_wine_ready ARCH    gets Wine for ARCH ready, the one way the test and run
#                         commands do it: for win32 on a machine that cannot run
#                         32-bit code, makes (once) the emulated root. Sets
#                         QV_WINE_HOW; for win32 exports QV_WINE32_HOW, so that
#                         the scripts it starts need not find it out again.
QV_TOOLS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

qv_pe_machine() {
    local exe=$1 pe sig machine
    pe=$(od -An -tu4 -j60 -N4 "$exe" 2>/dev/null | tr -d ' ')
    [ -n "$pe" ] || { echo "not a PE file: $exe" >&2; return 1; }
    sig=$(od -An -tx1 -j "$pe" -N4 "$exe" 2>/dev/null | tr -d ' ')
    [ "$sig" = 50450000 ] || { echo "not a PE file: $exe" >&2; return 1; }
    machine=$(od -An -tx2 -j $((pe + 4)) -N2 "$exe" | tr -d ' ')
    echo "$machine"
}

qv_pe_arch() {
    local machine
    machine=$(qv_pe_machine "$1") || return 1
    case "$machine" in
    014c) echo win32 ;;
    8664) echo win64 ;;
    *)
        echo "$1: PE machine 0x$machine is neither i386 nor x86-64" >&2
        return 1
        ;;
    esac
}

# Whether this kernel runs 32-bit code: found out once per shell (or taken
# from QV_WINE32_HOW), by starting Debian's 32-bit loader.
_qv_how32() {
    if [ -z "${QV_WINE32_HOW:-}" ]; then
        if /usr/lib/wine/wine --version >/dev/null 2>&1; then QV_WINE32_HOW=native; else QV_WINE32_HOW=emulated; fi
    fi
}

qv_wine_how() {
    case "$1" in
    win32) _qv_how32 && echo "$QV_WINE32_HOW" ;;
    win64) echo native ;;
    *) echo "qv_wine_how: unknown build '$1'" >&2; return 2 ;;
    esac
}

qv_wine_env() {
    local arch=$1
    if [ -n "${2:-}" ]; then
        WINEPREFIX=$2
    else
        WINEPREFIX=${WINEPREFIX:-$HOME/.cache/quelvar/wine-$arch}
    fi
    WINEDEBUG=${WINEDEBUG:--all}
    WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
    export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
}

# Debian's files: wine64 brings /usr/lib/wine/wine64 and wineserver64,
# wine32:i386 brings /usr/lib/wine/wine and wineserver32, and libwine the
# /usr/lib/wine/wineserver script that picks one of the two servers. Inside
# the emulated root (Debian trixie) there are wine, wineserver32 and that script.
qv_wine_cmd() {
    local arch=$1 tool=$2 locale=${QV_WINE_LOCALE:-zh_CN.UTF-8}
    QV_WINE_ENV=()
    case "$arch:$tool" in
    win64:wine | win64:program) QV_WINE_CMD=(/usr/lib/wine/wine64) ;;
    win64:wineserver) QV_WINE_CMD=(/usr/lib/wine/wineserver64) ;;
    win32:wine | win32:program | win32:wineserver)
        _qv_how32
        if [ "$QV_WINE32_HOW" = native ]; then
            if [ "$tool" = wineserver ]; then
                QV_WINE_CMD=(/usr/lib/wine/wineserver32)
                [ -x "${QV_WINE_CMD[0]}" ] || QV_WINE_CMD=(/usr/lib/wine/wineserver)
            else
                QV_WINE_CMD=(/usr/lib/wine/wine)
            fi
        elif [ "$tool" = wineserver ]; then
            QV_WINE_CMD=("$QV_TOOLS/wine32-root" exec /usr/lib/wine/wineserver)
        else
            QV_WINE_CMD=("$QV_TOOLS/wine32-root" exec /usr/lib/wine/wine)
        fi
        ;;
    *)
        echo "qv_wine_cmd: unknown build '$arch' or tool '$tool'" >&2
        return 2
        ;;
    esac
    if [ "$tool" = program ]; then
        # The host may lack the locale: in the emulated root, which has it,
        # tools/wine32-root sets it once inside.
        if [ "${QV_WINE_CMD[0]}" = "$QV_TOOLS/wine32-root" ]; then
            QV_WINE_ENV=("QV_INNER_LC_ALL=$locale")
        else
            QV_WINE_ENV=("LC_ALL=$locale")
        fi
    fi
}

qv_wine_program() {
    qv_wine_env "$1"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "== preparing the Wine prefix $WINEPREFIX" >&2
        "$QV_TOOLS/wine-prefix" "$WINEPREFIX" "$1" || return 2
    fi
    qv_wine_cmd "$1" program
}

qv_wine_ready() {
    QV_WINE_HOW=$(qv_wine_how "$1") || return 2
    [ "$1" = win32 ] || return 0
    export QV_WINE32_HOW=$QV_WINE_HOW
    if [ "$QV_WINE_HOW" = emulated ]; then
        echo "== this machine cannot run 32-bit code: 32-bit Wine runs in an emulated root (slower)"
        "$QV_TOOLS/wine32-root" ensure
    fi
}
