#!/bin/sh
# Runs a test program on a fresh virtual X server with the openbox window manager.
set -eu
test_program="$1"
shift
exec xvfb-run -a -s "-screen 0 1280x900x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    "$0" "$@"
    status=$?
    kill $wm 2>/dev/null || true
    exit $status
' "$test_program" "$@"
