#!/bin/bash
# Runs a test program on a private X server (its own display number, the xcb platform) and
# stops the server afterwards, whatever the program's outcome. BREVANT_XVFB_SCREEN sets the
# screen (default 1366x768x24).
set -u
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 "${BREVANT_XVFB_SCREEN:-1366x768x24}" -nolisten tcp 3>"$work/display" 2>"$work/log" &
server=$!
for _ in $(seq 1 200); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$@"
