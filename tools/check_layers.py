#!/usr/bin/env python3
"""Checks the project's layers from its includes.

The folders are layers, bottom to top:

    arithmetic < calculation < files < configuration < sheets < application, cli, web

A file may include files of its own folder and of the folders below it,
never one above it, and the front ends never include each other. No file
includes itself round a cycle of includes, and no two source files need each
other: when a.cpp includes b.h, b.cpp does not include a.h.

    tools/check_layers.py [ROOT]

Exits with 1 and one line per fault when the tree breaks a rule.
"""

import pathlib
import re
import sys

LAYERS = {
    "arithmetic": 0,
    "calculation": 1,
    "files": 2,
    "configuration": 3,
    "sheets": 4,
    "application": 5,
    "cli": 5,
    "web": 5,
}
SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def main(arguments):
    root = pathlib.Path(arguments[0] if arguments else ".").resolve()
    faults = []
    includes = {}  # file -> the project files it includes
    for folder, rank in LAYERS.items():
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            relative = str(path.relative_to(root))
            includes[relative] = set()
            for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
                parts = pathlib.PurePosixPath(included).parts
                if len(parts) != 2 or parts[0] not in LAYERS:
                    continue  # a generated header (ui_*.h) or a test's own
                target = parts[0]
                if target != folder and LAYERS[target] >= rank:
                    faults.append(f"{relative}: includes {included}, which is not below {folder}/")
                includes[relative].add(included)

    # Source files that need each other.
    for source, included in sorted(includes.items()):
        if not source.endswith(".cpp"):
            continue
        header = source[: -len(".cpp")] + ".h"
        for other in sorted(included):
            other_source = other[: -len(".h")] + ".cpp"
            if other != header and header in includes.get(other_source, ()):
                if source < other_source:
                    faults.append(f"{source} and {other_source} need each other")

    # Cycles of includes.
    state = {}
    path = []

    def visit(name):
        state[name] = "open"
        path.append(name)
        for other in sorted(includes.get(name, ())):
            if state.get(other) == "open":
                cycle = path[path.index(other):] + [other]
                faults.append("includes go round: " + " -> ".join(cycle))
            elif other not in state:
                visit(other)
        path.pop()
        state[name] = "done"

    for name in sorted(includes):
        if name not in state:
            visit(name)

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
