"""The sample-sheet window through AT-SPI after a file dialog, as a screen
reader's user meets it: the status line read after the evaluation, then
Save results with a name typed while the dialog's completion list is open
and Enter pressed; the window must be active again (a screen reader speaks
only in the active window) and the results saved. Run by
run_atspi_desktop_test.sh, with the program started on a copy of a
four-sample sheet.
"""
import os
import sys

import pyatspi

from accessible_program import (Checks, descendants, evaluated_status, find_application, press,
                                wait_for)

SHEET = os.environ["TEST_SHEET"]
FOLDER = os.path.dirname(SHEET)
RETURN = 0xFF0D

check = Checks()


def type_text(text):
    for character in text:
        press(ord(character))


def states(node):
    return {pyatspi.stateToString(state) for state in node.getState().getStates()}


def sheet_window(application):
    for window in application:
        if window is not None and window.name.endswith("Radon in Water Sample Sheets"):
            return window
    return None


def dialog(application):
    for window in application:
        if window is not None and window.getRoleName() in ("dialog", "file chooser"):
            return window
    return None


def name_field(window):
    """The dialog's field that has the keyboard: the file name's."""
    if "active" not in states(window):
        return None
    for node in descendants(window):
        if node.getRoleName() == "text" and "focused" in states(node):
            return node
    return None


def field_text(field):
    text = field.queryText()
    return text.getText(0, text.characterCount)


def lists(window, name):
    return any(node.name == name for node in descendants(window)
               if node.getRoleName() in ("list item", "table cell", "tree item"))


def save_with_enter(application, typed, listed):
    """Ctrl+S, `typed` over the offered name, Enter: the dialog's end. Each
    key is pressed once the dialog shows it is ready for it: active with its
    name field focused, `listed` in its list of the folder (the names the
    completion list offers come from there), the typed name in the field
    (the completion list is open, where the folder holds a name it
    completes)."""
    press(ord("s"), control=True)
    window = wait_for(lambda: dialog(application))
    if window is None:
        return False
    field = wait_for(lambda: name_field(window))
    if field is None or wait_for(lambda: lists(window, listed)) is None:
        return False
    press(ord("a"), control=True)
    type_text(typed)
    if wait_for(lambda: field_text(field) == typed) is None:
        return False
    press(RETURN)
    return wait_for(lambda: dialog(application) is None) is not None


def main():
    application = find_application()
    if application is None:
        print("FAILED the program never appeared on the accessibility bus")
        return 1
    status = wait_for(lambda: evaluated_status(application))
    check(status is not None and status.startswith("4 rows evaluated"),
          f"the status line reads the evaluation's end (got {status!r})")
    window = wait_for(lambda: sheet_window(application))
    check(window is not None and wait_for(lambda: "active" in states(window)),
          "the sheet window is active")
    if window is None:
        return check.summary()

    # A first save leaves a file whose name the second one completes.
    first = os.path.join(FOLDER, "day-one.csv")
    check(save_with_enter(application, "day-one.csv", os.path.basename(SHEET)) and wait_for(lambda: os.path.exists(first)),
          "Save results with a typed name and Enter writes day-one.csv")
    check(wait_for(lambda: "active" in states(window)) is not None,
          "the window is active again after the first dialog")
    second = os.path.join(FOLDER, "day-o.csv")
    check(save_with_enter(application, "day-o", "day-one.csv") and wait_for(lambda: os.path.exists(second)),
          "Enter with the completion list open accepts the typed name, day-o.csv")
    active = wait_for(lambda: "active" in states(window))
    check(active is not None,
          f"the window is active again after that dialog (states {sorted(states(window))})")
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
