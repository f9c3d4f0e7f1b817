"""The window as a screen reader sees it, through AT-SPI (pyatspi).

Reads every field's accessible name and description (its unit) and each
number field's text-attribute run, which a screen reader takes for the end
of the text it speaks; types a concentration, presses CALCULATE through its
accessible action and reads the result; the press must return at once. Run by run_atspi_test.sh, which starts
the accessibility bus, a virtual display and the program.
"""
import sys
import time

from accessible_program import PROGRAM, Checks, descendants, find_application, wait_for

FIELDS = [  # accessible name, description (the unit)
    ("Description", ""),
    ("Water Volume", "ml"),
    ("Air Volume", "ml"),
    ("Correction", ""),
    ("Water Temperature", "°C"),
    ("Conversion Factor", ""),
    ("Displayed Radon Concentration", "Bq/m³"),
    ("Radon in Water Concentration", "Bq/L"),
]

check = Checks()


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def check_attribute_run(field, name):
    """The run at each offset covers the whole text, as Orca needs to speak
    all of it (a run ending early cuts the number short)."""
    text = field.queryText()
    count = text.characterCount
    for offset in range(count):
        _, start, end = text.getAttributeRun(offset, False)
        if (start, end) != (0, count):
            check(False, f"{name!r}: the attribute run at {offset} of {text_of(field)!r} "
                         f"is {start}..{end}, not 0..{count}")
            return
    check(True, f"{name!r}: every attribute run covers {text_of(field)!r}")


def main():
    application = find_application()
    if application is None:
        print(f"FAILED {PROGRAM} never appeared on the accessibility bus")
        return 1
    nodes = list(descendants(application))
    fields = {n.name: n for n in nodes if n.getRoleName() == "text"}
    buttons = {n.name: n for n in nodes if n.getRoleName() == "push button"}

    for name, unit in FIELDS:
        field = fields.get(name)
        check(field is not None, f"field {name!r} is there")
        if field is not None:
            check(field.description == unit,
                  f"{name!r} is described as {unit!r} (got {field.description!r})")

    for name in ("Water Volume", "Air Volume", "Water Temperature", "Conversion Factor"):
        if name in fields:
            check_attribute_run(fields[name], name)

    concentration = fields["Displayed Radon Concentration"]
    concentration.queryEditableText().setTextContents("1000")
    check(text_of(concentration) == "1000", "the concentration can be typed in")

    result = fields["Radon in Water Concentration"]
    result.queryEditableText().setTextContents("999")
    check(text_of(result) != "999", "a result does not take text from assistive technology")

    calculate = buttons["CALCULATE"]
    action = calculate.queryAction()
    started = time.time()
    action.doAction(0)
    check(time.time() - started < 2, "pressing CALCULATE returns at once")
    check(wait_for(lambda: text_of(result) == "1.541"),
          f"the water concentration reads 1.541 (got {text_of(result)!r})")
    check(text_of(fields["Conversion Factor"]) == "1.541", "the conversion factor reads 1.541")
    check_attribute_run(result, "Radon in Water Concentration")

    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
