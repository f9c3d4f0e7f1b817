#!/usr/bin/env bash
# Runs an AT-SPI test script (atspi_test.py unless named) against the real
# program, started with ARGUMENTS: a private D-Bus session with the
# accessibility bus, a virtual X display, the program with Qt's AT-SPI
# bridge switched on. Exits 77 (skipped) where a piece is not installed.
# Usage: run_atspi_test.sh PROGRAM [SCRIPT [ARGUMENTS...]]
#
# Each run has a desktop of its own, so that runs in parallel never meet:
# its own session bus, runtime folder and home (where the bus launcher
# keeps the accessibility bus's socket), and a display number the X server
# picks itself (-displayfd) instead of one guessed at random. The program
# starts only once the accessibility bus answers and its registry is on it;
# a bus that never comes up fails the run, saying so.
set -uo pipefail
program=$1
here=$(dirname "$0")
script=$here/${2:-atspi_test.py}
shift $(( $# < 2 ? $# : 2 ))
launcher=/usr/libexec/at-spi-bus-launcher
for need in Xvfb dbus-run-session gdbus "$launcher"; do
    command -v "$need" >/dev/null || { echo "$need is not installed: not checked"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "pyatspi is not installed: not checked"; exit 77; }

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export TEST_PROGRAM=$program TEST_SCRIPT=$script LAUNCHER=$launcher
export WAITS=$here/../desktop/desktop_waits.sh
XDG_RUNTIME_DIR=$runtime HOME=$runtime dbus-run-session -- bash -c '
    set -o pipefail
    . "$WAITS"
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
    "$LAUNCHER" --launch-immediately >/dev/null 2>&1 & bus=$!
    program=""
    trap "kill \$program $bus $xvfb 2>/dev/null; wait" EXIT
    read -r -t 20 -u "$displayfd" number || { echo "the X server did not start"; exit 1; }
    display=:$number
    wait_for_accessibility || exit 1
    DISPLAY=$display QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$TEST_PROGRAM" "$@" &
    program=$!
    DISPLAY=$display /usr/bin/python3 "$TEST_SCRIPT"
' bash "$@" 2> >(grep -v -e "Failed to set fd limit" -e XDG_RUNTIME_DIR >&2)
