#!/usr/bin/env bash
# The registration service's own Debian package: lintian finds no error, it needs no widgets
# and holds none of the wizard, its unit is hardened, and the packaged program runs.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

(cd "$build" && cpack --config CPackServiceConfig.cmake -B "$root/out" >"$root/cpack.log") \
    || { cat "$root/cpack.log"; exit 1; }
deb=$(ls "$root"/out/brevant-service_*.deb)

dpkg-deb -f "$deb" Depends | tee "$root/depends"
grep -q libqt6sql6 "$root/depends"
grep -q libqt6network6 "$root/depends"
if grep -Eq 'libqt6(widgets|gui)6' "$root/depends"; then
    echo "the service must not need the user interface" >&2
    exit 1
fi

lintian --fail-on error "$deb" | tee "$root/lintian" || { echo "lintian found errors" >&2; exit 1; }

dpkg-deb -c "$deb" | awk '{print $6}' | sort >"$root/files"
for wanted in ./usr/sbin/brevant-service ./usr/lib/systemd/system/brevant-service.service \
    ./etc/brevant-service/brevant-service.conf ./usr/share/man/man8/brevant-service.8.gz \
    ./usr/share/man/man5/brevant-service.conf.5.gz ./usr/share/doc/brevant-service/copyright; do
    grep -qx "$wanted" "$root/files" || { echo "missing $wanted" >&2; exit 1; }
done
if grep -q 'bin/brevant$' "$root/files"; then
    echo "the wizard is not the service's" >&2
    exit 1
fi

dpkg -x "$deb" "$root/unpacked"
unit="$root/unpacked/usr/lib/systemd/system/brevant-service.service"
for setting in ProtectSystem=strict NoNewPrivileges=yes StateDirectory=brevant-service \
    User=brevant-service PrivateTmp=yes; do
    grep -qx "$setting" "$unit" || { echo "the unit lacks $setting" >&2; exit 1; }
done
"$root/unpacked/usr/sbin/brevant-service" --version | grep -q '^brevant-service '
if readelf -d "$root/unpacked/usr/sbin/brevant-service" | grep -q 'libQt6Widgets'; then
    echo "the service links the widgets" >&2
    exit 1
fi
echo "the service's package is whole"
