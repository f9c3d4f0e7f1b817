#!/usr/bin/env bash
# Starts the program on a virtual X display and saves a picture of its window:
# the calculator's, or the one titled TITLE that ARGUMENTS open.
# Usage: tools/screenshot.sh PROGRAM OUTPUT.png [TITLE [ARGUMENTS...]]
set -euo pipefail
program=$1
output=$2
title=${3:-Vantreo Radon in Water Calculator}
shift $(( $# < 3 ? $# : 3 ))
display=:$((90 + RANDOM % 100))

Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program_pid=""
trap 'kill $program_pid $xvfb 2>/dev/null || true' EXIT
sleep 1

DISPLAY=$display QT_QPA_PLATFORM=xcb "$program" "$@" &
program_pid=$!
window=""
for _ in $(seq 50); do
    window=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null |
             awk -v t="\"$title\"" 'index($0, t) { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 2  # let it paint (and a sheet it opens be evaluated)
DISPLAY=$display import -window "$window" "$output"
echo "saved $output"
