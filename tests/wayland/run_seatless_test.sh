#!/usr/bin/env bash
# Runs seatless_test.py against the real program on weston's headless
# backend, which offers no seat at all: a private D-Bus session with the
# accessibility bus, a private runtime folder, the compositor, and the
# program on Qt's Wayland platform, once for SAVE and once for OPEN.
# Exits 77 (skipped) where a piece is not installed.
# Usage: run_seatless_test.sh PROGRAM
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
for need in weston dbus-run-session "$launcher"; do
    command -v "$need" >/dev/null || { echo "$need is not installed: not checked"; exit 77; }
done
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "Qt's Wayland platform (qt6-wayland) is not installed: not checked"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "pyatspi is not installed: not checked"; exit 77; }

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
failures=0
for button in SAVE OPEN; do
    TEST_PROGRAM=$program TEST_SCRIPT=$here/seatless_test.py LAUNCHER=$launcher \
    XDG_RUNTIME_DIR=$runtime BUTTON=$button dbus-run-session -- bash -c '
        "$LAUNCHER" --launch-immediately >/dev/null 2>&1 & bus=$!
        socket=radon-test-$$
        weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >/dev/null 2>&1 & compositor=$!
        for _ in $(seq 50); do [ -e "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
        WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
            HOME=$XDG_RUNTIME_DIR "$TEST_PROGRAM" >/dev/null 2>&1 & program=$!
        trap "kill \$program $compositor $bus 2>/dev/null" EXIT
        /usr/bin/python3 "$TEST_SCRIPT" "$program" "$BUTTON"
    ' 2> >(grep -v -e "Failed to set fd limit" -e XDG_RUNTIME_DIR >&2) || failures=$((failures + 1))
done
[ "$failures" -eq 0 ]
