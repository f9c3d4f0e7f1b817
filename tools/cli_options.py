#!/usr/bin/env python3
"""Writes the command line's options, from cli/options.txt, into the three
places that show them: --help (cli/usage.h, whole), the manual page's
SYNOPSIS and OPTIONS and web/help.html's list (each between its
"begin/end generated" markers; the rest of those files is written by hand).

    tools/cli_options.py --write    rewrites the three files
    tools/cli_options.py --check    fails, naming the file, where one differs,
                                    and where the options `evaluate` reads
                                    (cli/evaluate_arguments.cpp) are not the
                                    list's (the test suite runs it that way)
"""

import html
import re
import sys
import textwrap
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCE = ROOT / "cli" / "options.txt"
HEADER = ROOT / "cli" / "usage.h"
MANUAL = ROOT / "cli" / "radon-in-water-cli.1"
PAGE = ROOT / "web" / "help.html"
PARSER = ROOT / "cli" / "evaluate_arguments.cpp"
PROGRAM = "radon-in-water-cli"
HELP_COLUMN = 26  # where --help's explanations start
WIDTH = 80


ALIASES = {}  # option -> its other names, from "also:" lines


def read_entries(text):
    """[(heading, help line or None, description lines)], in file order."""
    entries = []
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            entries.append([line[1:-1], None, []])
        elif line.startswith("help: ") and entries and not entries[-1][2]:
            entries[-1][1] = line[len("help: "):]
        elif line.startswith("also: ") and entries and not entries[-1][2]:
            ALIASES[entries[-1][0].split(" ")[0]] = line[len("also: "):].split()
        elif line.strip() and entries:
            entries[-1][2].append(line)
    return entries


def synopsis_lines(entries):
    """Each command's synopsis as a list of items: the command, then its
    options as "[-o RESULTS.csv]" or "[--report-column COLUMN]..."."""
    lines = []
    for heading, _, _ in entries:
        if heading in ("intro", "end"):
            continue
        if heading.startswith("-") and " | " not in heading:
            repeat = heading.endswith("...")
            lines[-1].append("[" + heading.removesuffix("...") + "]" + ("..." if repeat else ""))
        else:
            lines.append([heading])
    return lines


def wrapped(items, first, indent, width):
    """The items on lines of at most `width`, the first after `first`, the
    others after `indent` spaces."""
    out, line = [], first + items[0]
    for item in items[1:]:
        if len(line) + 1 + len(item) > width:
            out.append(line)
            line = " " * indent + item
        else:
            line += " " + item
    return out + [line]


def usage_text(entries):
    prefix = "Usage: " + PROGRAM + " "
    lines = []
    for index, items in enumerate(synopsis_lines(entries)):
        first = prefix if index == 0 else " " * (len(prefix) - len(PROGRAM) - 1) + PROGRAM + " "
        # The options line up under the command's argument.
        lines += wrapped(items, first, len(prefix) + len(items[0].split(" ")[0]), WIDTH + 8)
    return "\n".join(lines) + "\n"


def help_text(entries):
    paragraphs = {heading: lines for heading, _, lines in entries if heading in ("intro", "end")}
    out = list(paragraphs.get("intro", [])) + [""]
    for heading, help_line, _ in entries:
        if help_line is None:
            continue
        name = ("    " + heading.removesuffix("...")) if heading.startswith("-") else ("  " + heading)
        explanation = textwrap.wrap(help_line, WIDTH - HELP_COLUMN)
        if len(name) + 1 > HELP_COLUMN:
            out.append(name)
            first = explanation
        else:
            out.append(name.ljust(HELP_COLUMN) + explanation[0])
            first = explanation[1:]
        out += [" " * HELP_COLUMN + line for line in first]
    out += [""] + list(paragraphs.get("end", []))
    return "\n".join(out) + "\n"


def cxx_literal(name, text):
    lines = text.splitlines(keepends=True)
    body = "\n".join("    " + '"' + line.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'
                     for line in lines)
    return f"inline constexpr std::string_view {name} =\n{body};\n"


def header_text(entries):
    return ("#pragma once\n\n"
            "// radon-in-water-cli's usage and --help, written by tools/cli_options.py from\n"
            "// cli/options.txt: edit that list and run the script, never this file.\n\n"
            "#include <string_view>\n\nnamespace cli {\n\n"
            "// The synopsis, printed with --help and after a usage error.\n"
            + cxx_literal("Usage", usage_text(entries)) + "\n"
            "// What --help prints after the synopsis.\n"
            + cxx_literal("Help", help_text(entries)) + "\n"
            "}  // namespace cli\n")


def man_escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"`([^`]*)`", r"\\fB\1\\fR", text)


def manual_synopsis(entries):
    out = []
    for index, items in enumerate(synopsis_lines(entries)):
        if index:
            out.append(".br")
        command = items[0]
        if " | " in command:
            out.append(".B " + PROGRAM)
            out.append(".RB " + ' " | " '.join(man_escape(part) for part in command.split(" | ")))
            continue
        word, _, value = command.partition(" ")
        out.append(".B " + PROGRAM + " " + word)
        if value.endswith("..."):
            out.append(".IR " + value.removesuffix("...") + " ...")
        elif value:
            out.append(".I " + value)
        for item in items[1:]:
            inner, _, repeat = item[1:].partition("]")
            option, _, value = inner.partition(" ")
            out.append(".RB [ " + man_escape(option))
            out.append(".IR " + value + " ]" + repeat)
    return out


def manual_options(entries):
    out = []
    for heading, _, lines in entries:
        if not heading.startswith("-") or not lines:
            continue
        option, _, value = heading.removesuffix("...").partition(" ")
        # Bold names and italic values alternate; a roman ", " ends each but the last.
        names = [option] + ALIASES.get(option, [])
        parts = [man_escape(name) + ' " ' + value + ("\\fR, " if index + 1 < len(names) else "") + '"'
                 for index, name in enumerate(names)]
        out += [".TP", ".BI " + " ".join(parts)]
        out += [("\\&" if line.startswith((".", "'")) else "") + man_escape(line) for line in lines]
    return out


def page_list(entries):
    out = []
    for heading, _, lines in entries:
        if not lines or heading in ("intro", "end"):
            continue
        name = heading.removesuffix("...") if heading.startswith("-") else heading.split(" ")[0]
        option, _, value = name.partition(" ")
        names = [name] + [alias + " " + value for alias in ALIASES.get(option, [])]
        term = ", ".join(f"<code>{html.escape(each, quote=False)}</code>" for each in names)
        description = html.escape(" ".join(lines), quote=False)
        description = re.sub(r"`([^`]*)`", r"<code>\1</code>", description)
        out += [f"    <dt>{term}</dt>", f"    <dd>{description}</dd>"]
    return out


def page_synopsis(entries):
    lines = []
    for items in synopsis_lines(entries):
        lines += wrapped(items, PROGRAM + " ", len(PROGRAM) + 1, WIDTH)
    return ["  <pre><code>" + html.escape(lines[0], quote=False)] + \
        [html.escape(line, quote=False) for line in lines[1:-1]] + \
        [html.escape(lines[-1], quote=False) + "</code></pre>"]


def replace_between(text, begin, end, lines, where):
    pattern = re.compile(r"(^[^\n]*" + re.escape(begin) + r"[^\n]*\n)(.*?)(^[^\n]*" + re.escape(end) + r")",
                         re.S | re.M)
    if not pattern.search(text):
        sys.exit(f"{where}: no lines marked '{begin}' and '{end}'")
    return pattern.sub(lambda match: match.group(1) + "".join(l + "\n" for l in lines) + match.group(3),
                       text, count=1)


def expected_files():
    entries = read_entries(SOURCE.read_text(encoding="utf-8"))
    manual = MANUAL.read_text(encoding="utf-8")
    manual = replace_between(manual, "begin generated synopsis", "end generated synopsis",
                             manual_synopsis(entries), MANUAL)
    manual = replace_between(manual, "begin generated options", "end generated options",
                             manual_options(entries), MANUAL)
    page = PAGE.read_text(encoding="utf-8")
    page = replace_between(page, "begin generated synopsis", "end generated synopsis",
                           page_synopsis(entries), PAGE)
    page = replace_between(page, "begin generated options", "end generated options",
                           page_list(entries), PAGE)
    return {HEADER: header_text(entries), MANUAL: manual, PAGE: page}


def parser_differences(entries):
    """What the list and `evaluate`'s parser disagree on, as sentences."""
    listed, command = set(), None
    for heading, _, _ in entries:
        if not heading.startswith("-"):
            command = heading.split(" ")[0]
        elif command == "evaluate":
            option = heading.split(" ")[0]
            listed |= {option, *ALIASES.get(option, [])}
    read = set(re.findall(r'argument == "(-[^"]+)"', PARSER.read_text(encoding="utf-8"))) - {"--"}
    return ([f"{PARSER.relative_to(ROOT)} reads {name}, which cli/options.txt does not list"
             for name in sorted(read - listed)] +
            [f"cli/options.txt lists {name}, which {PARSER.relative_to(ROOT)} does not read"
             for name in sorted(listed - read)])


def main(arguments):
    if arguments not in (["--write"], ["--check"]):
        sys.exit(__doc__)
    differing = []
    for path, text in expected_files().items():
        current = path.read_text(encoding="utf-8") if path.exists() else None
        if current == text:
            continue
        if arguments == ["--write"]:
            path.write_text(text, encoding="utf-8")
        else:
            differing.append(path.relative_to(ROOT))
    for path in differing:
        print(f"{path} is not what tools/cli_options.py writes from cli/options.txt: "
              "run tools/cli_options.py --write")
    disagreements = parser_differences(read_entries(SOURCE.read_text(encoding="utf-8")))
    for sentence in disagreements:
        print(sentence)
    return 1 if differing or disagreements else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
