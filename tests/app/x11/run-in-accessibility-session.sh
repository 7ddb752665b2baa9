#!/bin/sh
# Runs a desktop test program in a session of its own with the desktop's accessibility bus, as a
# screen reader's session has, and Qt's bridge to it forced on (Qt starts it otherwise only when
# the desktop says a screen reader runs). Usage: run-in-accessibility-session.sh LAUNCHER PROGRAM
# [ARGUMENTS...], LAUNCHER being at-spi-bus-launcher.
set -eu
launcher="$1"
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The bus launcher keeps its socket under the home folder's cache.
export HOME="$scratch" XDG_RUNTIME_DIR="$scratch" XDG_CACHE_HOME="$scratch/cache"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 TAMREL_ACCESSIBILITY_SESSION=1
here=$(dirname "$0")
dbus-run-session -- sh -c '
    launcher="$1"
    here="$2"
    shift 2
    "$launcher" --launch-immediately >/dev/null 2>&1 &
    bus=$!
    # Until the launcher owns its name, a screen reader would find no accessibility bus.
    tries=0
    until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || break
        sleep 0.1
    done
    status=0
    "$here/run-under-xvfb.sh" "$@" || status=$?
    kill "$bus" 2>/dev/null || true
    exit $status
' sh "$launcher" "$here" "$@"
