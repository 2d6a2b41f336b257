#!/usr/bin/env bash
# make package's Debian package: lintian finds no error; unpacked into a temporary root, the
# installed wizard starts offscreen and shows the same first page as the one built here.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

(cd "$build" && cpack -G DEB -B "$root/out" >"$root/cpack.log") || { cat "$root/cpack.log"; exit 1; }
deb=$(ls "$root"/out/brevant_*.deb)

dpkg-deb -f "$deb" Depends | tee "$root/depends"
for needed in libqt6widgets6 libqt6core6 libqt6gui6; do
    grep -q "$needed" "$root/depends"
done
# The X11 platform is libqt6gui6's; Wayland's is recommended.
! grep -q qt6-qpa-plugins "$root/depends"
dpkg-deb -f "$deb" Recommends | grep -q 'qt6-wayland'
dpkg-deb -f "$deb" Description | grep -q 'brevant-check'

# Errors fail, and so does any hardening the binaries lack; what remains is printed.
lintian --pedantic --fail-on error "$deb" | tee "$root/lintian" || { echo "lintian found errors" >&2; exit 1; }
if grep -q 'hardening-' "$root/lintian"; then
    echo "lintian finds binaries without hardening" >&2
    exit 1
fi

dpkg -x "$deb" "$root/unpacked"
installed="$root/unpacked/usr/bin/brevant"
test -x "$installed"
"$installed" --version | grep -q '^brevant '

mkdir -p "$root/config" "$root/data" "$root/work"
export XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" QT_QPA_PLATFORM=offscreen
cd "$root/work"
"$installed" --grab "$root/installed.png"
"$build/src/app/brevant" --grab "$root/built.png"
file "$root/installed.png" | grep -q 'PNG image data, 640 x 460'
cmp "$root/installed.png" "$root/built.png"
echo "the installed wizard shows the first page"

# "Remind me" for the installed wizard, then the package removed: at the next login the
# scheduler takes its reminder, its login entry, its reminder window and itself away.
"$build/tests/scheduler/remind_later_peer" "$installed"
scheduler="$XDG_DATA_HOME/Verimont/Brevant Scheduler"
entry="$XDG_CONFIG_HOME/autostart/brevant-scheduler.desktop"
test -x "$scheduler" && test -f "$entry"
"$scheduler"
test -x "$scheduler" && test -f "$entry"
test -n "$("$build/tests/reminders/reminder_peer" list)"
rm -r "$root/unpacked"
"$scheduler"
test ! -e "$scheduler" && test ! -e "$scheduler-ui" && test ! -e "$entry"
test -z "$("$build/tests/reminders/reminder_peer" list)"
echo "the scheduler left nothing behind once the wizard was gone"
