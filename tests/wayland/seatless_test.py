"""SAVE and OPEN on a Wayland compositor without a seat (no keyboard, no
pointer), pressed through AT-SPI: each file dialog opens and the program
goes on running. Run by run_seatless_test.sh with the program's process id
and the button's name as its arguments.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "atspi"))
from accessible_program import PATIENCE, descendants, find_application  # noqa: E402


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A process that has ended but is not yet waited for is a zombie.
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().split(") ")[1][0] != "Z"


def main():
    pid = int(sys.argv[1])
    button_name = sys.argv[2]
    application = find_application()
    if application is None:
        print("FAILED the program did not appear on the accessibility bus")
        return 1
    buttons = [n for n in descendants(application)
               if n.getRoleName() == "push button" and n.name == button_name]
    if not buttons:
        print(f"FAILED no {button_name} button")
        return 1
    windows_before = application.childCount
    buttons[0].queryAction().doAction(0)
    end = time.time() + PATIENCE
    while time.time() < end and alive(pid):
        try:
            if application.childCount > windows_before:
                break
        except Exception:  # the program went away under the question
            break
        time.sleep(0.2)
    # The dialog's name field draws its cursor once the dialog is shown.
    time.sleep(2)
    if not alive(pid):
        print(f"FAILED the program ended after {button_name}")
        return 1
    if application.childCount <= windows_before:
        print(f"FAILED {button_name} opened no dialog")
        return 1
    print(f"ok     {button_name} opened its dialog and the program runs on")
    return 0


if __name__ == "__main__":
    sys.exit(main())
