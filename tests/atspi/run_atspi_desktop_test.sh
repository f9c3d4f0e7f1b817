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
# The program's settings go into the folder too, never the user's.
export XDG_CONFIG_HOME=$folder/config
XDG_RUNTIME_DIR=$folder/runtime HOME=$folder/home dbus-run-session -- bash -c '
    set -o pipefail
    # Polls COMMAND... every 0.1 s for up to 20 s; fails when it never succeeds.
    wait_until() { for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
    bus="" wm="" program=""
    trap "kill \$program \$wm \$bus $xvfb 2>/dev/null; wait" EXIT
    read -r -t 20 -u "$displayfd" number || { echo "the X server did not start"; exit 1; }
    export DISPLAY=:$number
    "$LAUNCHER" --launch-immediately >/dev/null 2>&1 & bus=$!
    a11y_address() {
        gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
            --method org.a11y.Bus.GetAddress | sed -e "s/^(\x27//" -e "s/\x27,)$//"
    }
    wait_until a11y_address || { echo "the accessibility bus did not start"; exit 1; }
    address=$(a11y_address)
    wait_until gdbus call --address "$address" --dest org.a11y.atspi.Registry \
        --object-path /org/a11y/atspi/accessible/root --method org.freedesktop.DBus.Peer.Ping ||
        { echo "the accessibility registry did not start on $address"; exit 1; }
    xfwm4 --compositor=off >/dev/null 2>&1 & wm=$!
    # The window manager has claimed the screen before the program shows its
    # window, so that it frames the window and hands it the activation.
    managing() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
    wait_until managing || { echo "the window manager did not start"; exit 1; }
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$TEST_PROGRAM" --sheets "$TEST_SHEET" &
    program=$!
    /usr/bin/python3 "$TEST_SCRIPT"
' 2> >(grep -v -e "Failed to set fd limit" -e XDG_RUNTIME_DIR -e xfconf -e dbus-daemon >&2)
