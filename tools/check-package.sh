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

# What Debian expects of a package: no lintian error or warning; and none of
# the hardening tags lintian reports at info level (the package is built with
# dpkg-buildflags' flags: fortify, stack protector, RELRO, BIND_NOW).
lintian --fail-on error,warning --allow-root "$deb"
echo "lintian: no errors or warnings"
hardening=$(lintian --display-info --allow-root "$deb" | grep -E 'hardening-' || true)
if [ -n "$hardening" ]; then
    echo "$hardening" >&2
    echo "the program is built without part of Debian's hardening" >&2
    exit 1
fi
echo "lintian: fully hardened"

SUDO=$([ "$(id -u)" -eq 0 ] || echo sudo)
remove() { $SUDO apt-get -o DPkg::Lock::Timeout=600 remove -y radon-in-water >/dev/null || true; }
trap remove EXIT

DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y "$(realpath "$deb")"
echo "Depends: $(dpkg-query -W -f='${Depends}' radon-in-water)"

for file in /usr/bin/radon-in-water /usr/bin/radon-in-water-cli \
            "/usr/share/applications/$id.desktop" \
            "/usr/share/applications/$id.SampleSheets.desktop" \
            "/usr/share/icons/hicolor/32x32/apps/$id.png" \
            "/usr/share/icons/hicolor/scalable/apps/$id.svg" \
            "/usr/share/icons/hicolor/32x32/apps/$id.SampleSheets.png" \
            "/usr/share/icons/hicolor/scalable/apps/$id.SampleSheets.svg" \
            "/usr/share/metainfo/$id.metainfo.xml" \
            "/usr/share/mime/packages/$id.xml" \
            /usr/share/doc/radon-in-water/copyright \
            /usr/share/doc/radon-in-water/changelog.gz \
            /usr/share/man/man1/radon-in-water.1.gz \
            /usr/share/man/man1/radon-in-water-cli.1.gz; do
    [ -f "$file" ] || { echo "missing after install: $file" >&2; exit 1; }
    echo "installed: $file"
done

# Both menu entries as installed, checked as a desktop checks them.
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "/usr/share/applications/$id.desktop" \
        "/usr/share/applications/$id.SampleSheets.desktop"
    echo "both desktop entries validate"
fi
# The report's chart is drawn through Qt SVG: the package must bring it.
case "$(dpkg-query -W -f='${Depends}' radon-in-water)" in
    *libqt6svg6*) ;;
    *) echo "the package does not depend on libqt6svg6" >&2; exit 1 ;;
esac

recommends=$(dpkg-query -W -f='${Recommends}' radon-in-water)
echo "Recommends: $recommends"
case "$recommends" in *qt6-wayland*) ;; *) echo "qt6-wayland is not recommended" >&2; exit 1 ;; esac
# Where the system keeps a MIME database, the package's entry names *.wsa.
if command -v update-mime-database >/dev/null; then
    $SUDO update-mime-database /usr/share/mime
    grep -q ':\*\.wsa$' /usr/share/mime/globs2 || { echo "*.wsa is not in the MIME database" >&2; exit 1; }
    echo "the MIME database names *.wsa"
fi

# The command-line program runs without a display.
/usr/bin/radon-in-water-cli --version
printf 'sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,displayed_concentration_bq_m3\nW1,100,130,1,22,1000\n' |
    /usr/bin/radon-in-water-cli evaluate - | grep -q '^W1,100,130,1,22,1000,1.541,1.541,' ||
    { echo "the installed radon-in-water-cli did not evaluate a sheet" >&2; exit 1; }
echo "the installed radon-in-water-cli evaluated a sheet"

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

# The sample-sheet window, as its menu entry starts it, on a sheet.
sheet=$(mktemp --suffix=.csv)
printf 'sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,displayed_concentration_bq_m3\nW1,100,130,1,22,1000\n' >"$sheet"
QT_QPA_PLATFORM=offscreen /usr/bin/radon-in-water --sheets "$sheet" &
program=$!
sleep 2
if ! kill -0 "$program" 2>/dev/null; then
    wait "$program" || true
    rm -f "$sheet"
    echo "the installed sample-sheet window did not keep running" >&2
    exit 1
fi
kill "$program"
wait "$program" 2>/dev/null || true
rm -f "$sheet"
echo "the installed sample-sheet window started and ran"
