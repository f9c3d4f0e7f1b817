#!/usr/bin/env python3
"""`make bench`: radon-in-water-cli evaluate on generated sheets with times and
uncertainties. Rows per second of processor time on 100,000 rows beside sheet_baseline.py (the
csv module and math in double) and sheet_anchor (plain C++ in doubles,
std::from_chars and std::to_chars, one pass) in the same run, in RUNS alternating
rounds, the median of each program's rounds (processor time: on a shared
machine a busy spell still costs a little, and one such round does not move
the median); and the program's peak resident memory for 100,000 and
1,000,000 rows, which must not grow with the sheet.
Usage: sheet_bench.py CLI WORK_FOLDER [RUNS [ANCHOR]]
ANCHOR defaults to WORK_FOLDER/bench/sheet_anchor."""
import os
import random
import resource
import statistics
import subprocess
import sys
import time

HEADER = ("sample,location,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
          "displayed_concentration_bq_m3,sampled_at,analysed_at,u_displayed_concentration_bq_m3,"
          "u_water_volume_ml,u_air_volume_ml,u_water_temperature_c,u_correction\n")


def make_sheet(path, rows):
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    generator = random.Random(18)
    with open(path, "w", encoding="utf-8") as sheet:
        sheet.write(HEADER)
        for row in range(rows):
            day = 1 + row % 28
            hours = generator.randint(1, 90)
            analysed_day, analysed_hour = day + (8 + hours) // 24, (8 + hours) % 24
            sheet.write(
                f"S{row},\"Well {row % 97}, field\",{generator.choice([100, 250, 500])},"
                f"{generator.choice([130, 640])},1,{generator.uniform(4, 25):.1f},"
                f"{generator.randint(500, 200000)},2026-03-{day:02d}T08:00+01:00,"
                f"2026-{3 + analysed_day // 29:02d}-{max(1, analysed_day % 29):02d}T"
                f"{analysed_hour:02d}:30+01:00,5 %,1,2,0.5,1 %\n")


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


def run(command):
    """Processor time (user + system, s) and peak resident memory (KiB) of one
    child process. Processor time, not wall time: this machine is shared, and
    waiting for a processor is not the program's cost."""
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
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


def main():
    cli, folder = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    anchor = sys.argv[4] if len(sys.argv) > 4 else os.path.join(folder, "bench", "sheet_anchor")
    baseline = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sheet_baseline.py")
    small, large = os.path.join(folder, "sheet-100k.csv"), os.path.join(folder, "sheet-1m.csv")
    make_sheet(small, 100_000)
    make_sheet(large, 1_000_000)
    output = os.path.join(folder, "sheet-results.csv")

    commands = {
        # One job: the rows per second of one processor (--jobs is
        # sheet_cliffs.py's).
        "cli": [cli, "evaluate", small, "-o", output, "--jobs", "1"],
        "python": [sys.executable, baseline, small, output],
        "anchor": [anchor, small, output],
    }
    rounds = {name: [] for name in commands}
    for _ in range(runs):  # alternating, so that a busy spell hits each alike
        for name, command in commands.items():
            rounds[name].append(run(command))
    median = {name: (statistics.median(cpu for cpu, _ in each), max(peak for _, peak in each))
              for name, each in rounds.items()}
    big = run([cli, "evaluate", large, "-o", output, "--jobs", "1"])
    ours, theirs, plain = median["cli"], median["python"], median["anchor"]
    rate, base_rate, anchor_rate = (100_000 / entry[0] for entry in (ours, theirs, plain))
    print("\nsample sheets: radon-in-water-cli evaluate, median of", runs, "alternating rounds")
    print("| | rows/s (100k) | peak KiB (100k) | peak KiB (1M) | CLI's ratio / aim |")
    print("|---|---:|---:|---:|---:|")
    print(f"| radon-in-water-cli | {rate:,.0f} | {ours[1]:,} | {big[1]:,} | |")
    print(f"| Python csv + math | {base_rate:,.0f} | {theirs[1]:,} | | "
          f"{rate / base_rate:.2f} (>= 3) |")
    print(f"| C++ doubles (sheet_anchor) | {anchor_rate:,.0f} | {plain[1]:,} | | "
          f"{rate / anchor_rate:.2f} (>= 0.4) |")
    print(f"| memory 1M / 100k | | | {big[1] / ours[1]:.2f} (= 1) | |")


if __name__ == "__main__":
    main()
