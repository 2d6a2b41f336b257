#!/usr/bin/env bash
# make package's Debian packages: lintian finds no error in either; the vendor's tools are in
# a package of their own, so the end user's holds the artwork once and installs in at most a
# quarter of the 43 MB one package took; unpacked into a temporary root, the installed wizard
# starts offscreen and shows the same first page as the one built here.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

(cd "$build" && cpack -G DEB -B "$root/out" >"$root/cpack.log") || { cat "$root/cpack.log"; exit 1; }
deb=$(ls "$root"/out/brevant_*.deb)
tools=$(ls "$root"/out/brevant-vendor-tools_*.deb)

dpkg-deb -c "$deb" >"$root/wizard-files"
dpkg-deb -c "$tools" >"$root/tool-files"
if grep -E 'usr/bin/brevant-(check|line)' "$root/wizard-files"; then
    echo "vendor tools in the wizard's package" >&2
    exit 1
fi
for tool in brevant-check brevant-check-intl brevant-check-us brevant-line; do
    grep -q "usr/bin/$tool\$" "$root/tool-files"
done
size=$(dpkg-deb -f "$deb" Installed-Size)
echo "the wizard's package installs in $size KB"
test "$size" -le $((43 * 1024 / 4))

dpkg-deb -f "$deb" Depends | tee "$root/depends"
for needed in libqt6widgets6 libqt6core6 libqt6gui6; do
    grep -q "$needed" "$root/depends"
done
# The X11 platform is libqt6gui6's; Wayland's is recommended.
! grep -q qt6-qpa-plugins "$root/depends"
dpkg-deb -f "$deb" Recommends | grep -q 'qt6-wayland'
dpkg-deb -f "$tools" Description | grep -q 'brevant-check'

# Errors fail, and so does any hardening the binaries lack; what remains is printed.
lintian --pedantic --fail-on error "$deb" "$tools" | tee "$root/lintian" || { echo "lintian found errors" >&2; exit 1; }
if grep -q 'hardening-' "$root/lintian"; then
    echo "lintian finds binaries without hardening" >&2
    exit 1
fi

dpkg -x "$deb" "$root/unpacked"
installed="$root/unpacked/usr/bin/brevant"
test -x "$installed"
"$installed" --version | grep -q '^brevant '
# The packaged wizard finds its modules where the package puts them.
cp "$build/src/app/brevant-module-probe" "$root/unpacked/usr/bin/"
"$root/unpacked/usr/bin/brevant-module-probe"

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
