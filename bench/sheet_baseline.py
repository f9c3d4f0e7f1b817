#!/usr/bin/env python3
"""The plain baseline for `make bench`: the same sheet evaluated with Python's
csv module and math in double precision, writing the same columns as
radon-in-water-cli (without its checks, its exact arithmetic or its report).
Usage: sheet_baseline.py SHEET.csv RESULTS.csv"""
import csv
import math
import sys
from datetime import datetime

HALF_LIFE = 330350.4
RESULTS = ["conversion_factor", "water_concentration_bq_l", "decay_factor",
           "water_concentration_at_sampling_bq_l", "standard_uncertainty_bq_l",
           "expanded_uncertainty_bq_l", "water_concentration_at_sampling_pci_l", "error"]


def uncertainty(text, value):
    text = text.strip()
    if not text:
        return 0.0
    if text.endswith("%"):
        return abs(value) * float(text[:-1]) / 100
    return float(text)


def main(sheet, results):
    with open(sheet, newline="", encoding="utf-8") as source, \
            open(results, "w", newline="", encoding="utf-8") as target:
        reader = csv.reader(source)
        writer = csv.writer(target, lineterminator="\n")
        header = next(reader)
        column = {name.strip().lower(): at for at, name in enumerate(header)}
        writer.writerow(header + RESULTS)
        for row in reader:
            vw = float(row[column["water_volume_ml"]])
            va = float(row[column["air_volume_ml"]])
            c = float(row[column["correction"]])
            t = float(row[column["water_temperature_c"]])
            ca = float(row[column["displayed_concentration_bq_m3"]])
            f = (vw * (0.425 * math.exp(-t / 20) + 0.1) + va) / vw
            cw = ca * f / c / 1000
            sampled = datetime.fromisoformat(row[column["sampled_at"]])
            analysed = datetime.fromisoformat(row[column["analysed_at"]])
            d = math.exp(math.log(2) * (analysed - sampled).total_seconds() / HALF_LIFE)
            cs = cw * d
            scale = 1000 * c
            terms = [
                f / scale * uncertainty(row[column["u_displayed_concentration_bq_m3"]], ca),
                ca / (scale * vw) * uncertainty(row[column["u_air_volume_ml"]], va),
                ca * va / (scale * vw * vw) * uncertainty(row[column["u_water_volume_ml"]], vw),
                0.02125 * math.exp(-t / 20) * ca / scale
                * uncertainty(row[column["u_water_temperature_c"]], t),
                cw / c * uncertainty(row[column["u_correction"]], c),
            ]
            u = d * math.sqrt(sum(term * term for term in terms))
            writer.writerow(row + ["%.3f" % f, "%.3f" % cw, "%.5f" % d, "%.3f" % cs, "%.3f" % u,
                                   "%.3f" % (2 * u), "%.3f" % (cs / 0.037), ""])


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
