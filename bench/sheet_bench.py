#!/usr/bin/env python3
"""`make bench`: radon-in-water-cli evaluate on generated sheets with times and
uncertainties. Rows per second of processor time on 100,000 rows beside sheet_baseline.py (the
csv module and math in double) and sheet_anchor (plain C++ in doubles,
std::from_chars and std::to_chars, one pass) in the same run, in RUNS alternating
rounds, the median of each program's rounds (processor time: on a shared
machine a busy spell still costs a little, and one such round does not move
the median); the program's peak resident memory for 100,000 and
1,000,000 rows, which must not grow with the sheet; and the cliffs, each sheet
beside its like in alternating rounds: a German sheet with local times beside
the same sheet with offsets, a sheet whose every row fails beside the good
one, a sheet whose rows name 65 configuration files beside one naming 64.
It states the interpreter it runs under, which is also the one that runs
sheet_baseline.py (`make bench` names Debian's /usr/bin/python3).
Usage: sheet_bench.py CLI WORK_FOLDER [RUNS [ANCHOR]]
ANCHOR defaults to WORK_FOLDER/bench/sheet_anchor."""
import os
import platform
import random
import shutil
import resource
import statistics
import subprocess
import sys
import time

HEADER = ("sample,location,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
          "displayed_concentration_bq_m3,sampled_at,analysed_at,u_displayed_concentration_bq_m3,"
          "u_water_volume_ml,u_air_volume_ml,u_water_temperature_c,u_correction\n")


def make_sheet(path, rows, names=None):
    """The bench sheet: every sample named once, or, with NAMES, the names
    taken in turn from that many."""
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    generator = random.Random(18)
    with open(path, "w", encoding="utf-8") as sheet:
        sheet.write(HEADER)
        for row in range(rows):
            day = 1 + row % 28
            hours = generator.randint(1, 90)
            analysed_day, analysed_hour = day + (8 + hours) // 24, (8 + hours) % 24
            name = row if names is None else row % names
            sheet.write(
                f"S{name},\"Well {row % 97}, field\",{generator.choice([100, 250, 500])},"
                f"{generator.choice([130, 640])},1,{generator.uniform(4, 25):.1f},"
                f"{generator.randint(500, 200000)},2026-03-{day:02d}T08:00+01:00,"
                f"2026-{3 + analysed_day // 29:02d}-{max(1, analysed_day % 29):02d}T"
                f"{analysed_hour:02d}:30+01:00,5 %,1,2,0.5,1 %\n")


def make_german_sheet(path, rows, local):
    """The bench sheet as German spreadsheets write it (semicolons, decimal
    commas), in January (no clock change): times as local times, to be read in
    Europe/Berlin, or the same instants with their offset."""
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    generator = random.Random(18)

    def stamp(day, hour, minute):
        if local:
            return f"{day:02d}.01.2026 {hour:02d}:{minute:02d}"
        return f"2026-01-{day:02d}T{hour:02d}:{minute:02d}+01:00"

    with open(path, "w", encoding="utf-8") as sheet:
        sheet.write(HEADER.replace(",", ";"))
        for row in range(rows):
            day = 1 + row % 24
            hours = generator.randint(1, 90)
            analysed_day, analysed_hour = day + (8 + hours) // 24, (8 + hours) % 24
            temperature = f"{generator.uniform(4, 25):.1f}".replace(".", ",")
            sheet.write(
                f"S{row};Brunnen {row % 97};{generator.choice([100, 250, 500])};"
                f"{generator.choice([130, 640])};1;{temperature};"
                f"{generator.randint(500, 200000)};{stamp(day, 8, 0)};"
                f"{stamp(analysed_day, analysed_hour, 30)};5 %;1;2;0,5;1 %\n")


def make_failing_sheet(path, good):
    """The good sheet with every row refused, in turn for a cell that is no
    number, a water temperature no water has and a correction of 0."""
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    with open(good, encoding="utf-8") as source, open(path, "w", encoding="utf-8") as sheet:
        sheet.write(next(source))
        for row, line in enumerate(source):
            cells = line.split(",")
            # the location's quoted comma makes it two cells: 0 sample,
            # 1-2 location, 3 water, 4 air, 5 correction, 6 temperature
            index, text = [(3, "x"), (6, "150"), (5, "0")][row % 3]
            cells[index] = text
            sheet.write(",".join(cells))


def make_configuration_sheet(path, rows, files, folder, configuration):
    """A sheet whose rows name FILES configuration files in turn (copies of
    one file beside the sheet), their volumes and correction left to them."""
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    for number in range(files):
        copy = os.path.join(folder, f"configuration-{number:03d}.wsa")
        if not os.path.exists(copy):
            shutil.copyfile(configuration, copy)
    generator = random.Random(18)
    with open(path, "w", encoding="utf-8") as sheet:
        sheet.write("sample,configuration,water_volume_ml,air_volume_ml,correction,"
                    "water_temperature_c,displayed_concentration_bq_m3\n")
        for row in range(rows):
            sheet.write(f"S{row},configuration-{row % files:03d}.wsa,,,,"
                        f"{generator.uniform(4, 25):.1f},{generator.randint(500, 200000)}\n")


def peak_memory(pid):
    """The process's own peak resident memory so far (KiB), or 0 once it is gone.
    (getrusage's figure would keep the forking parent's peak across exec.)"""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run(command, env=None):
    """Processor time (user + system, s) and peak resident memory (KiB) of one
    child process. Processor time, not wall time: this machine is shared, and
    waiting for a processor is not the program's cost. The rows' warnings
    go where the results go: a sheet with a warning a row would print a
    line a row and bury the tables."""
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             env=env)
    peak = 0
    while child.poll() is None:
        peak = max(peak, peak_memory(child.pid))
        time.sleep(0.005)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = usage.ru_utime + usage.ru_stime - run.spent
    run.spent = usage.ru_utime + usage.ru_stime
    if child.returncode not in (0, 1):
        sys.exit(f"failed: {' '.join(command)}")
    return cpu, peak


run.spent = 0.0


def alternate(commands, runs, env=None):
    """Each command's median processor time and its peak memory over RUNS
    rounds, the commands taking turns, so that a busy spell hits each alike."""
    rounds = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            rounds[name].append(run(command, env))
    return {name: (statistics.median(cpu for cpu, _ in each), max(peak for _, peak in each))
            for name, each in rounds.items()}


def main():
    cli, folder = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    anchor = sys.argv[4] if len(sys.argv) > 4 else os.path.join(folder, "bench", "sheet_anchor")
    here = os.path.dirname(os.path.abspath(__file__))
    baseline = os.path.join(here, "sheet_baseline.py")
    small, large = os.path.join(folder, "sheet-100k.csv"), os.path.join(folder, "sheet-1m.csv")
    make_sheet(small, 100_000)
    make_sheet(large, 1_000_000)
    # The one thing a job keeps from row to row is the sample names it has
    # seen, to warn of a name given twice: the same rows with 1,000 names
    # show the memory without them.
    repeating = os.path.join(folder, "sheet-1m-1000-names.csv")
    make_sheet(repeating, 1_000_000, names=1000)
    output = os.path.join(folder, "sheet-results.csv")
    print(f"\ninterpreter: {sys.executable} (Python {platform.python_version()}), "
          "for this script and the csv + math baseline")

    median = alternate({
        # One job: the rows per second of one processor (--jobs is
        # sheet_cliffs.py's).
        "cli": [cli, "evaluate", small, "-o", output, "--jobs", "1"],
        "python": [sys.executable, baseline, small, output],
        "anchor": [anchor, small, output],
        "cli-1m": [cli, "evaluate", large, "-o", output, "--jobs", "1"],
        "cli-1m-names": [cli, "evaluate", repeating, "-o", output, "--jobs", "1"],
    }, runs)
    ours, theirs, plain, big = median["cli"], median["python"], median["anchor"], median["cli-1m"]
    named = median["cli-1m-names"]
    rate, base_rate, anchor_rate = (100_000 / entry[0] for entry in (ours, theirs, plain))
    print("\nsample sheets: radon-in-water-cli evaluate, median of", runs, "alternating rounds")
    print("| | rows/s (100k) | peak KiB (100k) | peak KiB (1M) | CLI's ratio / aim |")
    print("|---|---:|---:|---:|---:|")
    print(f"| radon-in-water-cli | {rate:,.0f} | {ours[1]:,} | {big[1]:,} | |")
    print(f"| Python csv + math | {base_rate:,.0f} | {theirs[1]:,} | | "
          f"{rate / base_rate:.2f} (>= 3) |")
    print(f"| C++ doubles (sheet_anchor) | {anchor_rate:,.0f} | {plain[1]:,} | | "
          f"{rate / anchor_rate:.2f} (>= 1) |")
    print(f"| memory 1M / 100k | | | {big[1] / ours[1]:.2f} (= 1) | |")
    print(f"| memory 1M / 100k, 1,000 names | | | {named[1] / ours[1]:.2f} (= 1) | |")

    # The cliffs: each sheet's processor time beside its like's.
    german_local = os.path.join(folder, "sheet-100k-de-local.csv")
    german_offsets = os.path.join(folder, "sheet-100k-de-offsets.csv")
    make_german_sheet(german_local, 100_000, local=True)
    make_german_sheet(german_offsets, 100_000, local=False)
    failing = os.path.join(folder, "sheet-100k-failing.csv")
    make_failing_sheet(failing, small)
    configurations = os.path.join(folder, "configurations")
    os.makedirs(configurations, exist_ok=True)
    configuration = os.path.join(here, "..", "tests", "data", "startup.wsa")
    files = {count: os.path.join(configurations, f"sheet-100k-{count}-files.csv") for count in (64, 65)}
    for count, path in files.items():
        make_configuration_sheet(path, 100_000, count, configurations, configuration)

    def evaluate(sheet):
        return [cli, "evaluate", sheet, "-o", output]

    berlin = dict(os.environ, TZ="Europe/Berlin")
    cliffs = [
        ("German sheet, local times / with offsets",
         alternate({"a": evaluate(german_local), "b": evaluate(german_offsets)}, runs, berlin), "<= 1.2"),
        ("every row failing / every row good",
         alternate({"a": evaluate(failing), "b": evaluate(small)}, runs), "<= 1.2"),
        ("65 configuration files / 64",
         alternate({"a": evaluate(files[65]), "b": evaluate(files[64])}, runs), "<= 1.2"),
    ]
    print("\ncliffs: processor time of 100,000 rows, median of", runs, "alternating rounds")
    print("| sheet / its like | s | s (its like) | ratio / aim |")
    print("|---|---:|---:|---:|")
    for name, times, aim in cliffs:
        print(f"| {name} | {times['a'][0]:.3f} | {times['b'][0]:.3f} | "
              f"{times['a'][0] / times['b'][0]:.2f} ({aim}) |")


if __name__ == "__main__":
    main()
