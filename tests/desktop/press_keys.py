"""Presses keys in the program's sample-sheet window through the
accessibility bus, as a user types them: each argument a key with Ctrl
("ctrl+s") or without ("s"). Presses them only once the sheet given on the
command line is evaluated (the window's status line says so) and the window
is active (it has the keyboard). For check_small_screen.sh, which then looks
at the window the keys open."""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "atspi"))
from accessible_program import evaluated_status, find_application, press, wait_for  # noqa: E402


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
    if wait_for(lambda: evaluated_status(application)) is None:
        print("press_keys: the sheet given on the command line was never evaluated")
        return 1
    if wait_for(lambda: active_window(application)) is None:
        print("press_keys: the program's window never became active")
        return 1
    for key in sys.argv[1:]:
        press(ord(key[-1]), control=key.startswith("ctrl+"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
