#!/usr/bin/env bash
# Installs the built Debian package on this machine, checks that every file
# sits where the desktop expects it and that the installed program starts,
# then removes the package again. Needs root.
# Usage: tools/check-package.sh BUILD_FOLDER APP_ID
set -euo pipefail
build=$1
id=$2
deb=$(ls "$build"/radon-in-water_*.deb | head -n 1)
[ -n "$deb" ] || { echo "no package in $build" >&2; exit 1; }

SUDO=$([ "$(id -u)" -eq 0 ] || echo sudo)
remove() { $SUDO apt-get remove -y radon-in-water >/dev/null || true; }
trap remove EXIT

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "$(realpath "$deb")"
echo "Depends: $(dpkg-query -W -f='${Depends}' radon-in-water)"

for file in /usr/bin/radon-in-water \
            "/usr/share/applications/$id.desktop" \
            "/usr/share/icons/hicolor/32x32/apps/$id.png" \
            "/usr/share/icons/hicolor/scalable/apps/$id.svg" \
            "/usr/share/metainfo/$id.metainfo.xml"; do
    [ -f "$file" ] || { echo "missing after install: $file" >&2; exit 1; }
    echo "installed: $file"
done

QT_QPA_PLATFORM=offscreen /usr/bin/radon-in-water &
program=$!
sleep 2
if ! kill -0 "$program" 2>/dev/null; then
    wait "$program" || true
    echo "the installed program did not keep running" >&2
    exit 1
fi
kill "$program"
wait "$program" 2>/dev/null || true
echo "the installed program started and ran"
