# shellcheck shell=bash
# Sourced: gets Wine for ARCH ready to run our programs, the one way the test
# command and the run command do it. For win32 on a machine that cannot run
# 32-bit code, it makes (once) the emulated root that tools/wine-tool runs
# 32-bit Wine in.
#
#   qv_wine_ready ARCH   sets QV_WINE_HOW (native or emulated) and, for
#                        win32, exports QV_WINE32_HOW and QV_WINE32_BIND
qv_wine_ready() {
    QV_WINE_HOW=native
    [ "$1" = win32 ] || return 0
    QV_WINE_HOW=$(tools/wine-tool win32 --how)
    if [ "$QV_WINE_HOW" = emulated ]; then
        echo "== this machine cannot run 32-bit code: 32-bit Wine runs in an emulated root (slower)"
        tools/wine32-root ensure
    fi
    export QV_WINE32_HOW=$QV_WINE_HOW QV_WINE32_BIND=$PWD
}
