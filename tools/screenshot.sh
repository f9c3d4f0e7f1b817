#!/usr/bin/env bash
# Starts the program on a virtual X display and saves a picture of its window.
# Usage: tools/screenshot.sh PROGRAM OUTPUT.png
set -euo pipefail
program=$1
output=$2
title="Vantreo Radon in Water Calculator"
display=:$((90 + RANDOM % 100))

Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program_pid=""
trap 'kill $program_pid $xvfb 2>/dev/null || true' EXIT
sleep 1

DISPLAY=$display QT_QPA_PLATFORM=xcb "$program" &
program_pid=$!
window=""
for _ in $(seq 50); do
    window=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null |
             awk -v t="\"$title\"" 'index($0, t) { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 1  # let it paint
DISPLAY=$display import -window "$window" "$output"
echo "saved $output"
