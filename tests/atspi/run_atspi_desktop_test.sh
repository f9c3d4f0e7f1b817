#!/usr/bin/env bash
# Runs an AT-SPI test script against the real program on a desktop of its
# own, as a user has one: a private D-Bus session with the accessibility bus
# (its registry on the display, so that the script can type as a user
# types), a virtual X display with a window manager (xfwm4) that hands the
# windows the activation, and the program's sample-sheet window on a copy of
# SHEET in a folder of its own, which the script may save into (its path in
# TEST_SHEET). Exits 77 (skipped) where a piece is not installed.
# Usage: run_atspi_desktop_test.sh PROGRAM SCRIPT SHEET
#
# As run_atspi_test.sh: its own session bus, runtime folder, home and
# settings, the display number the X server picks itself, and the program
# started only once the accessibility bus and its registry answer and the
# window manager has claimed the screen.
set -uo pipefail
program=$1
here=$(dirname "$0")
script=$here/$2
launcher=/usr/libexec/at-spi-bus-launcher
for need in Xvfb dbus-run-session gdbus xfwm4 xprop "$launcher"; do
    command -v "$need" >/dev/null || { echo "$need is not installed: not checked"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "pyatspi is not installed: not checked"; exit 77; }
folder=$(mktemp -d)
# xfconfd may still write its settings for a moment after the session ends.
trap 'for _ in 1 2 3 4 5; do rm -rf "$folder" 2>/dev/null && break; sleep 1; done' EXIT
chmod 700 "$folder"
mkdir "$folder/runtime" "$folder/home"
chmod 700 "$folder/runtime"
cp "$3" "$folder/"
sheet=$folder/$(basename "$3")

export TEST_PROGRAM=$program TEST_SCRIPT=$script LAUNCHER=$launcher TEST_SHEET=$sheet
export WAITS=$here/../desktop/desktop_waits.sh
# The program's settings go into the folder too, never the user's.
export XDG_CONFIG_HOME=$folder/config
XDG_RUNTIME_DIR=$folder/runtime HOME=$folder/home dbus-run-session -- bash -c '
    set -o pipefail
    . "$WAITS"
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
    bus="" wm="" program=""
    # xfwm4 quits on SIGTERM from inside its signal handler, which now and
    # then deadlocks (the signal lands while its main loop holds its lock)
    # and the wait never ends: it is killed outright.
    trap "kill -KILL \$wm 2>/dev/null; kill \$program \$bus $xvfb 2>/dev/null; wait 2>/dev/null" EXIT
    read -r -t 20 -u "$displayfd" number || { echo "the X server did not start"; exit 1; }
    export DISPLAY=:$number
    "$LAUNCHER" --launch-immediately >/dev/null 2>&1 & bus=$!
    wait_for_accessibility || exit 1
    xfwm4 --compositor=off >/dev/null 2>&1 & wm=$!
    # Before the program shows its window.
    wait_for_window_manager || exit 1
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$TEST_PROGRAM" --sheets "$TEST_SHEET" &
    program=$!
    /usr/bin/python3 "$TEST_SCRIPT"
' 2> >(grep -v -e "Failed to set fd limit" -e XDG_RUNTIME_DIR -e xfconf -e dbus-daemon >&2)
