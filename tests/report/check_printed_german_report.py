#!/usr/bin/env python3
"""A German lab's report as it prints: made by radon-in-water-cli with
--report-language de from a ";" sheet with decimal commas, a kind column of
blank and control rows, a lab's file in Windows-1252 with its method, the
client's address, the days received and issued and a remark; printed to an
A4 PDF by Debian's Chromium and read back by poppler. The printed words are
German, none of a list of the English report's words is among them, every
page carries "Seite x von y", and the SHA-256 of the sheet (as Python's
hashlib computes it) is printed. The same sheet with a row that fails
prints "ENTWURF" on every page and no lines to sign.

Usage: check_printed_german_report.py RADON-IN-WATER-CLI
Exits 77 (skipped) where Chromium or pdftotext is missing."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SAMPLES = 40
NUMBER = "2026-0042"

# Words of the English report, none of which a German one prints (whole
# words, any case).
ENGLISH = """report sheet made samples sample evaluated failed reference level
concentration concentrations uncertainty uncertainties decay corrected times
required detection limit directive accreditation number client address
received date issue signatures analysed approved signature page of results at
sampling analysis location inputs details not detected above below
distinguishable chart bars dashed line logarithmic scale rows how calculated
method model with the and from to remarks relate only items tested end draft
for quality control blanks controls input files lab requires characteristic
limits threshold""".split()

# What the German report must print, each as a reader sees it.
GERMAN = ["Prüfbericht", "Seite", "Erkennungsgrenze", "Nachweisgrenze", "nicht nachgewiesen",
          "Probenahme", "Analyse", "Auftraggeber: Stadtwerke Bonn", "Probeneingang: 04.03.2026",
          "Ausstellungsdatum: 05.03.2026", "Bemerkungen", "Probe W3 leicht trüb.",
          "erweiterte Messunsicherheit U", "Referenzwert", "Entscheidungsregel",
          "Anschrift des Auftraggebers: Sandkaule 2", "53111 Bonn", "53115 Bonn-Süd",
          "Prüfverfahren: DIN EN ISO 13164-3:2013 (Emanometrie).",
          "Die Ergebnisse beziehen sich ausschließlich auf die untersuchten Proben.",
          "Ende des Prüfberichts", "02.03.2026",
          "Qualitätskontrollproben (Blindwerte, Kontrollen), nicht in diesem Bericht: 2."]


def sheet(failed: bool) -> str:
    rows = ["sample;kind;location;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
            "displayed_concentration_bq_m3;u_displayed_concentration_bq_m3;sampled_at;analysed_at;"
            "decision_threshold_bq_m3;detection_limit_bq_m3"]
    readings = ["50", "800,5", "3000", "40000", "200000", "3300000"]
    for i in range(SAMPLES):
        rows.append(f"W{i + 1};;Brunnen {i};100;130;1,02;{5 + i % 20};{readings[i % 6]};10 %;"
                    "2026-03-02T07:40+01:00;2026-03-03T09:15+01:00;300;600")
    rows.append("B1;blank;Labor;100;130;1,02;10;40;10 %;2026-03-02T07:40+01:00;"
                "2026-03-03T09:15+01:00;300;600")
    rows.append("K1;Control;Labor;100;130;1,02;10;80000;5 %;2026-03-02T07:40+01:00;"
                "2026-03-03T09:15+01:00;300;600")
    if failed:
        rows.append("W99;;Brunnen;100;130;1,02;10;abc;;;;;")
    return "\n".join(rows) + "\n"


def printed(cli: str, chromium: str, work: Path, failed: bool):
    """The report's pages as pdftotext reads them, and the sheet's SHA-256."""
    data = sheet(failed).encode("utf-8")
    (work / "Probenblatt.csv").write_bytes(data)
    subprocess.run([cli, "evaluate", "Probenblatt.csv", "-o", "results.csv", "--report",
                    "report.html", "--report-language", "de", "--lab", "lab.txt",
                    "--report-number", NUMBER, "--client", "Stadtwerke Bonn",
                    "--client-address", "Sandkaule 2\n53111 Bonn", "--received", "2026-03-04",
                    "--issued", "05.03.2026", "--remark", "Probe W3 leicht trüb."],
                   cwd=work, check=False, env={**os.environ, "TZ": "Europe/Berlin"})
    subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                    "--no-pdf-header-footer", f"--print-to-pdf={work / 'report.pdf'}",
                    (work / "report.html").as_uri()],
                   cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    text = subprocess.run(["pdftotext", "-layout", str(work / "report.pdf"), "-"],
                          check=True, capture_output=True, text=True).stdout
    pages = [" ".join(page.split()) for page in text.split("\f") if page.strip()]
    return pages, hashlib.sha256(data).hexdigest()


def main() -> int:
    cli = sys.argv[1]
    chromium = shutil.which("chromium")
    if chromium is None or shutil.which("pdftotext") is None:
        print("chromium or pdftotext is not installed: not checked")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        # As Notepad saves it on a German Windows: Windows-1252, CR LF.
        (work / "lab.txt").write_bytes(
            "Name: Wasserlabor Rheinland\r\nAddress: Königstraße 5\r\nAddress: 53115 Bonn-Süd\r\n"
            "Method: DIN EN ISO 13164-3:2013 (Emanometrie)\r\n".encode("cp1252"))
        pages, sha256 = printed(cli, chromium, work, failed=False)
        everything = " ".join(pages)
        if len(pages) < 2:
            failures.append(f"{SAMPLES} samples printed on {len(pages)} page(s), not several")
        for at, page in enumerate(pages, 1):
            foot = f"Prüfbericht {NUMBER} · Seite {at} von {len(pages)}"
            if foot not in page:
                failures.append(f"page {at} lacks '{foot}'")
        for words in GERMAN + [sha256, "Unterschrift"]:
            if words not in everything:
                failures.append(f"'{words}' is not printed")
        # What the user typed and the program's own name are not the
        # report's words.
        own = everything
        for typed in ("radon-in-water-cli", "Probenblatt.csv", "Bq/L", "Bq/m³", "pCi/L",
                      "SHA-256", "GUM", "ISO", "UTC", "u_displayed_concentration_bq_m3"):
            own = own.replace(typed, " ")
        for word in ENGLISH:
            found = re.search(rf"(?<![A-Za-zÄÖÜäöüß]){word}(?![A-Za-zÄÖÜäöüß])", own, re.I)
            if found:
                context = own[max(0, found.start() - 40):found.end() + 20]
                failures.append(f"English '{word}' printed: …{context}…")
        for sample in ("B1", "K1"):
            if re.search(rf"\b{sample}\b", everything):
                failures.append(f"the quality-control sample {sample} is printed")

        pages, _ = printed(cli, chromium, work, failed=True)
        for at, page in enumerate(pages, 1):
            if "ENTWURF – nicht zur Ausgabe" not in page:
                failures.append(f"draft page {at} lacks 'ENTWURF – nicht zur Ausgabe'")
        if any("Unterschrift" in page for page in pages):
            failures.append("the draft has lines to sign")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
