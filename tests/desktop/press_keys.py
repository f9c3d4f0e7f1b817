"""Presses keys in the program's sample-sheet window through the
accessibility bus, as a user types them: each argument a key with Ctrl
("ctrl+s") or without ("s"). Presses them only once the sheet given on the
command line is evaluated (the window's status line says so) and the window
is active (it has the keyboard). For check_small_screen.sh, which then looks
at the window the keys open."""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "atspi"))
from accessible_program import descendants, find_application  # noqa: E402

# A sanitizer's build on a loaded machine takes long to start and evaluate.
PATIENCE = 60  # seconds
CONTROL = 37  # Control_L on the X server's default keymap


def wait_for(condition):
    end = time.time() + PATIENCE
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return None


def evaluated(application):
    for node in descendants(application):
        if node.getRoleName() == "label" and "rows evaluated" in node.name:
            return node.name
    return None


def active_window(application):
    for window in application:
        if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
            return window
    return None


def main():
    application = find_application()
    if application is None:
        print("press_keys: the program never appeared on the accessibility bus")
        return 1
    if wait_for(lambda: evaluated(application)) is None:
        print("press_keys: the sheet given on the command line was never evaluated")
        return 1
    if wait_for(lambda: active_window(application)) is None:
        print("press_keys: the program's window never became active")
        return 1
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
