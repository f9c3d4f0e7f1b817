#!/usr/bin/env bash
# The desktop entry and the MIME entry as a desktop reads them, from a
# private data folder: a .wsa file is recognised as the configuration type
# (xdg-mime as GNOME and KDE desktops run it, through gio) and the program's
# entry is the one that opens it, with the file's name in its command.
# Exits 77 (skipped) where a tool is missing.
# Usage: check_file_type.sh RESOURCES_FOLDER APP_ID FIXTURE.wsa
set -euo pipefail
resources=$1
id=$2
fixture=$3
for need in xdg-mime gio update-mime-database update-desktop-database; do
    command -v "$need" >/dev/null || { echo "$need is not installed: not checked"; exit 77; }
done

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME=$data XDG_DATA_DIRS=$data:/usr/share XDG_CONFIG_HOME=$data/config
export XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$data/mime/packages" "$data/applications" "$data/config"
cp "$resources/$id.mime.xml" "$data/mime/packages/$id.xml"
cp "$resources/$id.desktop" "$data/applications/"
update-mime-database "$data/mime"
update-desktop-database "$data/applications"
cp "$fixture" "$data/sample.wsa"

failed=0
type=$(xdg-mime query filetype "$data/sample.wsa")
if [ "$type" = application/x-radon-water-sampling ]; then
    echo "ok     a .wsa file is $type"
else
    echo "FAILED a .wsa file is '$type', not application/x-radon-water-sampling"; failed=1
fi
handler=$(xdg-mime query default application/x-radon-water-sampling)
if [ "$handler" = "$id.desktop" ]; then
    echo "ok     $handler opens it"
else
    echo "FAILED '$handler' opens it, not $id.desktop"; failed=1
fi
if grep -qx 'Exec=radon-in-water %f' "$resources/$id.desktop"; then
    echo "ok     the entry passes the file's name"
else
    echo "FAILED the entry's Exec does not pass the file's name (%f)"; failed=1
fi
exit $failed
