#!/usr/bin/env python3
"""An issued report as a lab prints it: made by radon-in-water-cli with a
lab's file, a number and a client, printed to an A4 PDF by Debian's
Chromium, read back by poppler. Every page carries the report's number and
"page x of y", no word lies beyond the right margin, and every sample is
named with its location and the column the lab asked for: in a report of
a table and a chart, and in a long one, which writes its results as lines
of text.

Usage: check_printed_report.py RADON-IN-WATER-CLI
Exits 77 (skipped) where Chromium or pdftotext is missing."""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from printed_pdf import chromium_or_skip, pdf_text, print_to_pdf

SAMPLES = 40
# The count from which a report writes its results as lines
# (LongReportSamples).
LONG_SAMPLES = 500
NUMBER = "2026-0042"
# A4 is 595.28 pt wide; the report's @page leaves 12 mm each side.
RIGHT_MARGIN = 595.28 - 12 / 25.4 * 72


def read_words(page: str) -> list:
    """The page's words as a reader sees them: line by line, left to right,
    glyphs that touch one word. A long report's lines hold the sheet's texts
    apart by the isolate marks, which the PDF's text keeps, at times as a
    word of their own over the next glyph: not part of any word to a reader."""
    lines = {}
    for left, top, right, text in re.findall(
            r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>',
            page):
        text = text.replace("\u2068", "").replace("\u2069", "")
        if text:
            lines.setdefault(round(float(top), 1), []).append((float(left), float(right), text))
    words = []
    for line in lines.values():
        right = None
        for left, end, text in sorted(line):
            if right is not None and left - right < 0.3:
                words[-1] += text
            else:
                words.append(text)
            right = end
    return words


def check(cli: str, chromium: str, samples: int) -> list:
    """What is wrong with the printed report of `samples` samples."""
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        rows = ["sample,location,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
                "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,sampled_at,"
                "analysed_at,decision_threshold_bq_m3,detection_limit_bq_m3,tap"]
        readings = [50, 800, 3000, 40000, 200000, 3300000]
        for i in range(samples):
            rows.append(f"W{i + 1},Brunnen Nord-Ost Hausanschluss {i},100,130,1.02,{5 + i % 20},"
                        f"{readings[i % len(readings)]},10 %,2026-03-02T07:40+01:00,"
                        f"2026-03-03T09:15+01:00,{300 if i % 2 else 900},"
                        f"{1800 if i % 3 else 9000},Küche{i + 1}")
        (work / "sheet.csv").write_text("\n".join(rows) + "\n", encoding="utf-8")
        (work / "lab.txt").write_text("Name: Wasserlabor Musterstadt GmbH\nAddress: Brunnenweg 3\n"
                                      "Address: 12345 Musterstadt\n", encoding="utf-8")
        subprocess.run([cli, "evaluate", "sheet.csv", "-o", "results.csv", "--report",
                        "report.html", "--lab", "lab.txt", "--report-number", NUMBER, "--client",
                        "Gemeinde Nord", "--report-column", "tap"], cwd=work, check=True)
        print_to_pdf(chromium, work / "report.html", work / "report.pdf")
        boxes = pdf_text(work / "report.pdf", "-bbox")

    failures = []
    pages = re.findall(r"<page [^>]*>(.*?)</page>", boxes, re.S)
    if len(pages) < 2:
        failures.append(f"{samples} samples printed on {len(pages)} page(s), not several")
    everything = []
    for at, page in enumerate(pages, 1):
        words = [(float(right), text) for right, text in re.findall(
            r'<word xMin="[\d.]+" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>', page)]
        everything += read_words(page)
        line = " ".join(text for _, text in words)
        footer = f"Report {NUMBER} · page {at} of {len(pages)}"
        if footer not in line:
            failures.append(f"{samples} samples: page {at} lacks '{footer}'")
        beyond = [text for right, text in words if right > RIGHT_MARGIN + 0.5]
        if beyond:
            failures.append(f"{samples} samples: page {at}: beyond the right margin: {beyond[:5]}")
    for i in range(1, samples + 1):
        for name in (f"W{i}", f"Küche{i}"):
            if name not in everything:
                failures.append(f"{samples} samples: {name} is not printed")
    for word in ("Wasserlabor", "Hausanschluss", "Gemeinde", "Vw", "detected"):
        if word not in everything:
            failures.append(f"{samples} samples: '{word}' is not printed")
    return failures


def main() -> int:
    cli = sys.argv[1]
    chromium = chromium_or_skip()
    if chromium is None:
        return 77
    failures = check(cli, chromium, SAMPLES) + check(cli, chromium, LONG_SAMPLES)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
