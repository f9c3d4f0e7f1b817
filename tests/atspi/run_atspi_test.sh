#!/usr/bin/env bash
# Runs an AT-SPI test script (atspi_test.py unless named) against the real
# program, started with ARGUMENTS: a private D-Bus session with the
# accessibility bus, a virtual X display, the program with Qt's AT-SPI
# bridge switched on. Exits 77 (skipped) where a piece is not installed.
# Usage: run_atspi_test.sh PROGRAM [SCRIPT [ARGUMENTS...]]
set -uo pipefail
program=$1
here=$(dirname "$0")
script=$here/${2:-atspi_test.py}
shift $(( $# < 2 ? $# : 2 ))
launcher=/usr/libexec/at-spi-bus-launcher
for need in Xvfb dbus-run-session "$launcher"; do
    command -v "$need" >/dev/null || { echo "$need is not installed: not checked"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "pyatspi is not installed: not checked"; exit 77; }

export TEST_PROGRAM=$program TEST_SCRIPT=$script LAUNCHER=$launcher
exec dbus-run-session -- bash -c '
    display=:$((100 + RANDOM % 400))
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
    "$LAUNCHER" --launch-immediately >/dev/null 2>&1 & bus=$!
    program=""
    trap "kill \$program $bus $xvfb 2>/dev/null" EXIT
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
    DISPLAY=$display QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$TEST_PROGRAM" "$@" &
    program=$!
    DISPLAY=$display /usr/bin/python3 "$TEST_SCRIPT"
' bash "$@" 2> >(grep -v -e "Failed to set fd limit" -e XDG_RUNTIME_DIR >&2)
