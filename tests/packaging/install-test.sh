#!/usr/bin/env bash
# cmake --install into a temporary prefix: exactly the files we ship, metainfo valid, manual
# pages that render, icons at their sizes, desktop entries that name installed programs.
set -euo pipefail
build=$1
source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix="$root/prefix"

cmake --install "$build" --prefix "$prefix" --strip >/dev/null
# Installed as the package ships them: without their symbols.
for program in "$prefix"/bin/* "$prefix"/lib/brevant/*; do
    if file "$program" | grep -q 'ELF'; then
        file "$program" | grep -q ', stripped' || { echo "$program is not stripped" >&2; exit 1; }
    fi
done

(cd "$prefix" && find . -type f | sed "s|^\./||" | LC_ALL=C sort) >"$root/installed"
diff -u "$source/tests/packaging/installed-files" "$root/installed"

appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml
for info in "$prefix"/share/metainfo/*.metainfo.xml; do
    for element in name summary p; do
        grep -q "<$element xml:lang=\"fr\">" "$info" || { echo "$info: no French $element" >&2; exit 1; }
    done
done

for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(cd "$prefix/share/man" && LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: $warnings" >&2
        exit 1
    fi
done
# The vendor's tools are named where a user looks.
(cd "$prefix/share/man" && MANWIDTH=80 man -l man1/brevant.1.gz) | grep -q 'brevant-check(1)'
grep -q 'brevant-check' "$prefix/share/doc/brevant/README.md"
grep -q 'tools/demo/' "$prefix/share/doc/brevant/README.md"
# brevant-us(1) is brevant(1), which covers both editions.
(cd "$prefix/share/man" && MANWIDTH=80 man -l man1/brevant-us.1.gz) | grep -q 'dialout'

for size in 16 32 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x${size}/apps/brevant.png" \
        | grep -q "PNG image data, $size x $size,"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/brevant.svg"

desktop-file-validate "$prefix"/share/applications/*.desktop
for entry in "$prefix"/share/applications/*.desktop; do
    program=$(sed -n 's/^Exec=//p' "$entry")
    test -x "$prefix/bin/$program"
    grep -q '^Icon=brevant$' "$entry"
    # French desktops show the entry in French.
    grep -q '^Name\[fr\]=Enregistrement' "$entry"
    grep -q '^Comment\[fr\]=' "$entry"
    grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" \
        "$prefix"/share/metainfo/*.metainfo.xml
done
"$prefix/bin/brevant" --version | grep -q '(international edition)'
"$prefix/bin/brevant-us" --version | grep -q '(United States edition)'
# The installed wizard finds its modules in the prefix's library folder.
cp "$build/src/app/brevant-module-probe" "$prefix/bin/"
"$prefix/bin/brevant-module-probe"
rm "$prefix/bin/brevant-module-probe"
echo "installed $(wc -l <"$root/installed") files"
