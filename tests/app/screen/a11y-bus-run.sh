#!/bin/bash
# Runs a command as on a screen reader's desktop: a private session bus, its accessibility
# bus and a private X server, so that Qt tells AT-SPI all it would tell a reader. Everything
# it starts is stopped afterwards. Exits 77 (a skip) only when the bus programs are missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
for tool in dbus-daemon dbus-send Xvfb "$launcher"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "a11y-bus-run: $tool is missing; scripts/install-deps installs it" >&2
        exit 77
    fi
done
work=$(mktemp -d)
bus=""
spi=""
cleanup() {
    [ -n "$spi" ] && kill "$spi" 2>/dev/null && wait "$spi" 2>/dev/null
    [ -n "$bus" ] && kill "$bus" 2>/dev/null && wait "$bus" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# The accessibility bus keeps its socket under the home and runtime folders.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/address" 2>"$work/bus.log" &
bus=$!
for _ in $(seq 1 200); do
    [ -s "$work/address" ] && break
    sleep 0.05
done
if [ ! -s "$work/address" ]; then
    echo "a11y-bus-run: the session bus did not start:" >&2
    cat "$work/bus.log" >&2
    exit 1
fi
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/address")
"$launcher" --launch-immediately 2>"$work/spi.log" &
spi=$!
for _ in $(seq 1 200); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.05
done
# No screen reader runs; Qt is told to speak to the bus all the same.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0
bash "$here/xvfb-run.sh" "$@"
