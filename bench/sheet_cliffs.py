#!/usr/bin/env python3
"""The evaluation's cliffs: radon-in-water-cli evaluate on sheets that differ
from a plain one in one thing each, side by side in RUNS alternating rounds,
as processor time (the median of each sheet's rounds) and as a ratio to the
plain sheet it varies:
  offsets     times with an offset ("2026-03-02T08:00+01:00"), "," delimiter
  failing     the same sheet, every row failing (a slip of every kind in turn)
  german      ";" and decimal commas, times with an offset
  german-local  the same, local times ("2.3.2026 08:00", TZ=Europe/Berlin,
              across the clock changes)
  files-64, files-65  every row naming one of 64 (65) configuration files in turn
With --jobs-wall N, instead the wall time of --jobs 1 and --jobs N on the
plain sheet of --rows rows (alternating).
With --compare OTHER_CLI, instead checks that both programs write the same
bytes, messages and exit status on every sheet (and with --jobs, where the
first takes it, the same as without), and on sheets that reach every result
cell and every way of writing a carried cell (limits, backgrounds, numbers
in scientific form, zero and negative, quotes, spaces, formulas, line breaks,
text beyond ASCII, extra and missing cells, blank rows, a results column),
with "," and ";", and "," with decimal commas (which give quoted numbers
under --options "--decimal-separator ,"); --options go to both programs.
The timed runs pass --jobs 1 (--one-job-option "": a program without it).
Usage: sheet_cliffs.py CLI WORK_FOLDER [RUNS] [--rows N] [--compare OTHER_CLI]
       [--jobs ARGS]... [--options ARGS]"""
import argparse
import os
import random
import resource
import statistics
import subprocess
import sys
import time

TIMES = ("sampled_at,analysed_at")
HEADER = ("sample,location,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
          "displayed_concentration_bq_m3," + TIMES + ",u_displayed_concentration_bq_m3,"
          "u_water_volume_ml,u_air_volume_ml,u_water_temperature_c,u_correction")
# A slip of every kind a row can fail with, one per failing row in turn.
SLIPS = [
    {2: "abc"}, {3: ""}, {4: "1,5,"}, {5: "99999"}, {6: "-"}, {2: "1E5000"},
    {7: "2026-02-30T08:00+01:00"}, {8: ""}, {8: "2026-01-01T08:00+01:00"},
    {9: "x %"}, {10: "-1"}, {5: "1E400"}, {"extra": True}, {7: "=cmd()"},
]


def wall(generator, row, german, local):
    """The sampling and analysis times of a row, across a clock change when local."""
    day = 1 + row % 28
    month = 3 if row % 2 == 0 else 10
    hours = generator.randint(1, 90)
    start = (2026, month, day, 8, 0)
    analysed = (day * 24 + 8 + hours)
    end = (2026, month + analysed // (24 * 29), max(1, analysed // 24 % 29), analysed % 24, 30)
    texts = []
    for year, mon, d, h, m in (start, end):
        if local:
            text = f"{d}.{mon}.{year} {h}:{m:02d}"
        else:
            text = f"{year}-{mon:02d}-{d:02d}T{h:02d}:{m:02d}" + ("+01:00" if german else "Z")
        texts.append(text)
    return texts


def make_sheet(path, rows, kind):
    german = kind.startswith("german")
    local = kind == "german-local"
    delimiter, comma = (";", ",") if german else (",", ".")
    generator = random.Random(18)
    header = HEADER.replace(",", delimiter)
    if kind.startswith("files"):
        header += delimiter + "configuration"
    lines = [header]
    for row in range(rows):
        cells = [f"S{row}", f"\"Well {row % 97}{delimiter} field\"",
                 str(generator.choice([100, 250, 500])), str(generator.choice([130, 640])), "1",
                 f"{generator.uniform(4, 25):.1f}".replace(".", comma),
                 str(generator.randint(500, 200000))]
        cells += wall(generator, row, german, local)
        cells += ["5 %", "1", "2", "0.5".replace(".", comma), "1 %"]
        if kind.startswith("files"):
            count = int(kind.split("-")[1])
            cells[2] = cells[3] = cells[4] = ""
            cells.append(f"c{row % count}.wsa")
        if kind == "failing":
            slip = SLIPS[row % len(SLIPS)]
            for at, text in slip.items():
                if at == "extra":
                    cells.append("surplus")
                else:
                    cells[at] = text
        lines.append(delimiter.join(cells))
    ending = "\r\n" if german else "\n"
    with open(path, "w", encoding="utf-8", newline="") as sheet:
        sheet.write(ending.join(lines) + ending)


def quoted(cell, delimiter):
    """A cell as a spreadsheet writes it."""
    if any(byte in cell for byte in (delimiter, '"', "\n", "\r")) or cell[:1] == " " or \
            cell[-1:] == " ":
        return '"' + cell.replace('"', '""') + '"'
    return cell


ODD_CELLS = ["plain", "Well 3, field", 'say "hi"', " lead", "trail ", "=SUM(A1)", "-5", "+x",
             "@a", "Grüße", "line\nbreak", "", "a;b", "\t1", "x" * 40, "-", "'q"]


def make_varied_sheet(path, rows, delimiter, comma):
    """Rows that reach every result cell and every way of writing a carried
    cell; a few of them fail, have cells missing or beyond the header, or are
    blank."""
    generator = random.Random(18)

    def number():
        pick = generator.random()
        if pick < 0.05:
            text = generator.choice(["0", "-0", "1E300", "1e-300", "123456789012345678", "abc"])
        elif pick < 0.15:
            text = f"{generator.uniform(-1e6, 1e6):.6g}"
        elif pick < 0.25:
            text = f"{10 ** generator.uniform(-12, 25):.8e}"
        else:
            text = f"{generator.uniform(50, 300000):.2f}"
        return text.replace(".", comma)

    header = (HEADER + ",decision_threshold_bq_m3,detection_limit_bq_m3,"
              "background_concentration_bq_m3,u_background_concentration_bq_m3,note,"
              "conversion_factor,kind").split(",")
    lines = [delimiter.join(header)]
    for row in range(rows):
        if generator.random() < 0.01:
            lines.append(delimiter * 3)
            continue
        day = 1 + row % 28
        threshold = generator.uniform(0, 500)
        limits = [f"{threshold:.3f}", f"{threshold * generator.uniform(0.5, 3):.3f}"]
        cells = [f"S{row % 5000}" if generator.random() < 0.9 else generator.choice(ODD_CELLS),
                 generator.choice(ODD_CELLS), generator.choice(["100", "250", "500", "5", "0"]),
                 generator.choice(["130", "640", "0"]), generator.choice(["1", "0.9", "1.1"]),
                 f"{generator.uniform(-5, 45):.1f}", number(),
                 f"2026-03-{day:02d}T08:00+01:00" if generator.random() < 0.9 else "",
                 f"2026-03-{day:02d}T{generator.randint(9, 23):02d}:30+01:00",
                 generator.choice(["5 %", "10", "", "0.5%"]), "1", "2", "0.5", "1 %"]
        cells += limits if generator.random() < 0.7 else ["", ""]
        cells += [f"{generator.uniform(0, 400):.1f}" if generator.random() < 0.5 else "",
                  generator.choice(["", "3 %", "2"]), generator.choice(ODD_CELLS), "old",
                  generator.choice(["", "sample", "blank"])]
        cells = [cell.replace(".", comma) if at in (4, 5, 12, 14, 15, 16) else cell
                 for at, cell in enumerate(cells)]
        pick = generator.random()
        if pick < 0.03:
            cells = cells[:generator.randint(1, len(cells))]
        elif pick < 0.06:
            cells += [generator.choice(ODD_CELLS) for _ in range(generator.randint(1, 20))]
        lines.append(delimiter.join(quoted(cell, delimiter) for cell in cells))
    with open(path, "w", encoding="utf-8", newline="") as sheet:
        sheet.write("\r\n".join(lines) + "\r\n")


def varied_sheets(folder, rows):
    made = {}
    for kind, delimiter, comma in (("varied", ",", "."), ("varied-semicolons", ";", ","),
                                   ("varied-decimal-commas", ",", ",")):
        path = os.path.join(folder, f"{kind}-{rows}.csv")
        if not os.path.exists(path):
            make_varied_sheet(path, rows, delimiter, comma)
        made[kind] = path
    return made


def sheets(folder, rows):
    configuration = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                 "data", "long.wsa")
    for count in range(65):
        target = os.path.join(folder, f"c{count}.wsa")
        if not os.path.exists(target):
            with open(configuration, "rb") as source, open(target, "wb") as copy:
                copy.write(source.read())
    made = {}
    for kind in ("offsets", "failing", "german", "german-local", "files-64", "files-65"):
        path = os.path.join(folder, f"cliff-{kind}-{rows}.csv")
        if not os.path.exists(path):
            make_sheet(path, rows, kind)
        made[kind] = path
    return made


ENVIRONMENT = dict(os.environ, TZ="Europe/Berlin")


def cpu_of(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    # The rows' warnings are dropped with the results: a line a row would
    # bury the figures.
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          env=ENVIRONMENT, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode not in (0, 1):
        sys.exit(f"failed: {' '.join(command)}")
    return after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime


def compare(cli, other, made, jobs, options):
    same = True
    for kind, path in made.items():
        runs = [[other, "evaluate", path] + options]
        for extra in jobs:
            runs.append([cli, "evaluate", path] + options + extra)
        outputs = [subprocess.run(run, capture_output=True, env=ENVIRONMENT, check=False)
                   for run in runs]
        for run, out in zip(runs[1:], outputs[1:]):
            if (out.stdout, out.stderr, out.returncode) != (
                    outputs[0].stdout, outputs[0].stderr, outputs[0].returncode):
                print(f"DIFFERENT: {' '.join(run)}")
                same = False
        print(f"{kind}: exit {outputs[0].returncode}, {len(outputs[0].stdout)} bytes, "
              f"{len(runs) - 1} runs compared")
    return same


def jobs_wall(cli, sheet, runs, jobs):
    spent = {1: [], jobs: []}
    for _ in range(runs):
        for count in spent:
            start = time.monotonic()
            subprocess.run([cli, "evaluate", sheet, "--jobs", str(count)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           env=ENVIRONMENT, check=True)
            spent[count].append(time.monotonic() - start)
    one = statistics.median(spent[1])
    print(f"load average {os.getloadavg()[0]:.2f}, {runs} rounds, {os.cpu_count()} processors")
    for count, each in spent.items():
        wall = statistics.median(each)
        print(f"  --jobs {count}: {wall:.3f} s wall, {one / wall:.2f}x one job")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("folder")
    parser.add_argument("runs", nargs="?", type=int, default=5)
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--compare")
    parser.add_argument("--jobs-wall", type=int)
    parser.add_argument("--one-job-option", default="--jobs 1")
    parser.add_argument("--jobs", action="append", default=[],
                        help="extra arguments of a further run compared, e.g. '--jobs 4'")
    parser.add_argument("--options", default="",
                        help="arguments both programs get when compared, e.g. "
                             "'--decimal-separator ,'")
    arguments = parser.parse_args()
    os.makedirs(arguments.folder, exist_ok=True)
    made = sheets(arguments.folder, arguments.rows)
    if arguments.compare:
        jobs = [[]] + [extra.split() for extra in arguments.jobs]
        made.update(varied_sheets(arguments.folder, min(arguments.rows, 20000)))
        sys.exit(0 if compare(arguments.cli, arguments.compare, made, jobs,
                              arguments.options.split()) else 1)
    if arguments.jobs_wall:
        jobs_wall(arguments.cli, made["offsets"], arguments.runs, arguments.jobs_wall)
        return
    times = {kind: [] for kind in made}
    for _ in range(arguments.runs):
        for kind, path in made.items():
            times[kind].append(
                cpu_of([arguments.cli, "evaluate", path] + arguments.one_job_option.split()))
    median = {kind: statistics.median(spent) for kind, spent in times.items()}
    print(f"load average {os.getloadavg()[0]:.2f}, {arguments.runs} rounds, "
          f"{arguments.rows} rows, processor time (median)")
    base = {"offsets": "offsets", "failing": "offsets", "german": "german",
            "german-local": "german", "files-64": "files-64", "files-65": "files-64"}
    for kind, spent in median.items():
        print(f"  {kind:13} {spent:7.3f} s  {spent / median[base[kind]]:5.2f}x {base[kind]}")


if __name__ == "__main__":
    main()
