"""Finding the program and its parts on the accessibility bus, for the
AT-SPI tests."""
import time

import pyatspi

PROGRAM = "radon-in-water"
PATIENCE = 60  # seconds: a sanitizer's build on a loaded machine is slow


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
