"""Presses keys in the program's active window through the accessibility
bus, as a user types them: each argument a key with Ctrl ("ctrl+s") or
without ("s"). Waits until the program's window is active first. For
check_small_screen.sh, which then looks at the window the keys open."""
import sys
import time

import pyatspi

PROGRAM = "radon-in-water"
PATIENCE = 20  # seconds
CONTROL = 37  # Control_L on the X server's default keymap


def active_window():
    for application in pyatspi.Registry.getDesktop(0):
        if application is None or application.name != PROGRAM:
            continue
        for window in application:
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                return window
    return None


def main():
    end = time.time() + PATIENCE
    while active_window() is None:
        if time.time() > end:
            print("press_keys: the program's window never became active")
            return 1
        time.sleep(0.2)
    time.sleep(1)  # the sheet given on the command line is evaluated
    for key in sys.argv[1:]:
        control = key.startswith("ctrl+")
        if control:
            pyatspi.Registry.generateKeyboardEvent(CONTROL, None, pyatspi.KEY_PRESS)
        pyatspi.Registry.generateKeyboardEvent(ord(key[-1]), None, pyatspi.KEY_SYM)
        if control:
            pyatspi.Registry.generateKeyboardEvent(CONTROL, None, pyatspi.KEY_RELEASE)
    return 0


if __name__ == "__main__":
    sys.exit(main())
