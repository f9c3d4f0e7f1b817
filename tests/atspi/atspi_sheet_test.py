"""The sample-sheet window as a screen reader sees it, through AT-SPI
(pyatspi): the results table's row and column counts, a column's header and
a cell, read once the sheet given on the command line is evaluated. Run by
run_atspi_test.sh with the program started on the sheet.
"""
import sys
import time

from accessible_program import PATIENCE, PROGRAM, Checks, descendants, find_application

# The sheet the test starts the program on: four samples, W-01 first, at
# Brunnen Nord and below the reference level of 100 Bq/L; its location
# column stands next to the sample.
ROWS = 4
COLUMNS = 8
FIRST_SAMPLE = "W-01"
STANDING = 6

check = Checks()


def find_table(application):
    """The results table, once the window has it with the sheet's rows."""
    end = time.time() + PATIENCE
    while time.time() < end:
        for node in descendants(application):
            if node.getRoleName() == "table" and node.name == "Results":
                if node.queryTable().nRows == ROWS:
                    return node
        time.sleep(0.2)
    return None


def cell_text(cell):
    if cell is None:
        return None
    try:
        text = cell.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return cell.name


def settled(read, expected):
    """What `read` gives once it gives `expected`, or at the end of the
    patience: the bridge may still be filling in a table just laid out."""
    end = time.time() + PATIENCE
    value = read()
    while value != expected and time.time() < end:
        time.sleep(0.2)
        value = read()
    return value


def main():
    application = find_application()
    if application is None:
        print(f"FAILED {PROGRAM} never appeared on the accessibility bus")
        return 1
    table = find_table(application)
    check(table is not None, f"the results table is there with its {ROWS} rows")
    if table is None:
        return check.summary()
    cells = table.queryTable()
    check(cells.nColumns == COLUMNS, f"the table has {COLUMNS} columns (got {cells.nColumns})")

    def header_name(column):
        header = cells.getColumnHeader(column)
        return header.name if header is not None else cells.getColumnDescription(column)

    name = settled(lambda: header_name(0), "Sample")
    check(name == "Sample", f"the first column is 'Sample' (got {name!r})")
    name = settled(lambda: header_name(1), "Location")
    check(name == "Location", f"the second column is 'Location' (got {name!r})")
    first = settled(lambda: cell_text(cells.getAccessibleAt(0, 0)), FIRST_SAMPLE)
    check(first == FIRST_SAMPLE, f"the first cell reads {FIRST_SAMPLE!r} (got {first!r})")
    standing = settled(lambda: cell_text(cells.getAccessibleAt(0, STANDING)), "below")
    check(standing == "below", f"the first row's standing reads 'below' (got {standing!r})")

    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
