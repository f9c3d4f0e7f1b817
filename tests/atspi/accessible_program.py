"""Finding the program and its parts on the accessibility bus, for the
AT-SPI tests."""
import time

import pyatspi

PROGRAM = "radon-in-water"
PATIENCE = 60  # seconds: a sanitizer's build on a loaded machine is slow
CONTROL = 37  # Control_L on the X server's default keymap


def find_application():
    """The program's accessible application, once it has appeared."""
    end = time.time() + PATIENCE
    while time.time() < end:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == PROGRAM:
                return application
        time.sleep(0.2)
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def wait_for(condition):
    """What `condition` gives once it gives something true, polled for up to
    PATIENCE; None when it never does."""
    end = time.time() + PATIENCE
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return None


def press(keysym, control=False):
    """Presses the key `keysym` as a user types it, with Ctrl held where
    `control`."""
    if control:
        pyatspi.Registry.generateKeyboardEvent(CONTROL, None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    if control:
        pyatspi.Registry.generateKeyboardEvent(CONTROL, None, pyatspi.KEY_RELEASE)


def evaluated_status(application):
    """The sample-sheet window's status line once it tells of an evaluation
    ("4 rows evaluated ..."), or None."""
    for node in descendants(application):
        if node.getRoleName() == "label" and "rows evaluated" in node.name:
            return node.name
    return None


class Checks:
    """A test run's checks: each printed as it is made, then counted."""

    def __init__(self):
        self.passes = []
        self.failures = []

    def __call__(self, condition, what):
        print(("ok     " if condition else "FAILED ") + what)
        (self.passes if condition else self.failures).append(what)

    def summary(self):
        """Prints the count; the run's exit status."""
        print(f"{len(self.passes)} passed, {len(self.failures)} failed")
        return 1 if self.failures else 0
