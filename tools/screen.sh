# shellcheck shell=bash
# Sourced: starts an Xvfb screen of our own and waits until it takes
# connections. The one way the test command, the run command and the
# benchmarks make a screen.
#
#   qv_screen_start FOLDER   sets and exports DISPLAY and sets QV_XVFB_PID;
#                            the server's log goes to FOLDER/xvfb.log
#
# -displayfd: the server picks a free display itself and says which once it
# listens (no lock-file guessing, no polling). -noreset: without it the server
# resets whenever its last client leaves, and the next connection (each
# xdotool run, each Wine start) waits 20-60 ms.
qv_screen_start() {
    local dir=$1 t=200
    mkdir -p "$dir"
    rm -f "$dir/display"
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" \
        >"$dir/xvfb.log" 2>&1 &
    QV_XVFB_PID=$!
    while [ ! -s "$dir/display" ] && [ $t -gt 0 ]; do sleep 0.05; t=$((t - 1)); done
    if [ ! -s "$dir/display" ]; then
        kill "$QV_XVFB_PID" 2>/dev/null
        QV_XVFB_PID=
        echo "error: Xvfb did not start (log: $dir/xvfb.log)" >&2
        return 1
    fi
    DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
    export DISPLAY
}
