#!/usr/bin/env bash
# Makes the README's picture of a report: the example sheet evaluated with a
# lab's details, a report number and a client, shown by Debian's Chromium as
# a reader's screen shows it.
# Usage: tools/report_picture.sh RADON-IN-WATER-CLI OUTPUT.png
set -euo pipefail
cli=$1
output=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/lab.txt" <<'LAB'
Name: Wasserlabor Musterstadt GmbH
Address: Brunnenweg 3
Address: 12345 Musterstadt
Accreditation: DAkkS D-PL-12345-01-00
LAB
# The sheet's times are Central European; the report is made in that zone.
(cd "$here/docs" && TZ=Europe/Berlin "$cli" evaluate example-sheet.csv -o "$work/results.csv" \
    --report "$work/report.html" --lab "$work/lab.txt" --report-number 2026-0042 \
    --client "Gemeinde Nord")
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=900,1250 \
    --screenshot="$work/report.png" "file://$work/report.html" 2>/dev/null
mv "$work/report.png" "$output"
echo "saved $output"
