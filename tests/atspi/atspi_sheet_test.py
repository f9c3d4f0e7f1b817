"""The sample-sheet window as a screen reader sees it, through AT-SPI
(pyatspi): the results table's row and column counts, a column's header and
a cell, read once the sheet given on the command line is evaluated. Run by
run_atspi_test.sh with the program started on the sheet.
"""
import sys
import time

from accessible_program import PATIENCE, PROGRAM, descendants, find_application

# The sheet the test starts the program on: four samples, W-01 first and
# below the reference level of 100 Bq/L.
ROWS = 4
FIRST_SAMPLE = "W-01"

failures = []
passes = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what)
    (passes if condition else failures).append(what)


def find_table(application):
    """The results table, once the window has it and its rows."""
    end = time.time() + PATIENCE
    while time.time() < end:
        for node in descendants(application):
            if node.getRoleName() == "table" and node.name == "Results":
                if node.queryTable().nRows > 0:
                    return node
        time.sleep(0.2)
    return None


def cell_text(cell):
    try:
        text = cell.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return cell.name


def main():
    application = find_application()
    if application is None:
        print(f"FAILED {PROGRAM} never appeared on the accessibility bus")
        return 1
    table = find_table(application)
    check(table is not None, "the results table is there with its rows")
    if table is None:
        print(f"{len(passes)} passed, {len(failures)} failed")
        return 1
    cells = table.queryTable()
    check(cells.nRows == ROWS, f"the table has {ROWS} rows (got {cells.nRows})")
    check(cells.nColumns == 7, f"the table has 7 columns (got {cells.nColumns})")
    header = cells.getColumnHeader(0)
    header_name = header.name if header is not None else cells.getColumnDescription(0)
    check(header_name == "Sample", f"the first column is 'Sample' (got {header_name!r})")
    first = cells.getAccessibleAt(0, 0)
    check(first is not None and cell_text(first) == FIRST_SAMPLE,
          f"the first cell reads {FIRST_SAMPLE!r} (got {cell_text(first) if first else None!r})")
    standing = cells.getAccessibleAt(0, 5)
    check(standing is not None and cell_text(standing) == "below",
          f"the first row's standing reads 'below' (got {cell_text(standing) if standing else None!r})")

    print(f"{len(passes)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
