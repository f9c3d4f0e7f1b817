#pragma once

// radon-in-water-cli's usage and --help, written by tools/cli_options.py from
// cli/options.txt: edit that list and run the script, never this file.

#include <string_view>

namespace cli {

// The synopsis, printed with --help and after a usage error.
inline constexpr std::string_view Usage =
    "Usage: radon-in-water-cli evaluate SHEET.csv [-o RESULTS.csv] [--report REPORT.html]\n"
    "                                  [--reference-level BQ_PER_L] [--decimal-separator C]\n"
    "                                  [--jobs N] [--required-detection-limit BQ_PER_L]\n"
    "                                  [--lab LAB.txt] [--report-number NUMBER]\n"
    "                                  [--client CLIENT] [--report-language de|en]\n"
    "                                  [--client-address TEXT] [--received DATE]\n"
    "                                  [--issued DATE] [--remark TEXT]...\n"
    "                                  [--report-column COLUMN]...\n"
    "       radon-in-water-cli show FILE.wsa...\n"
    "       radon-in-water-cli --help | --version\n";

// What --help prints after the synopsis.
inline constexpr std::string_view Help =
    "Evaluates a sheet of radon-in-water samples (CSV) as the window calculates them,\n"
    "with the decay back to the time of sampling, the measurement uncertainty and\n"
    "pCi/L, or lists configuration files.\n"
    "\n"
    "  evaluate SHEET.csv      SHEET '-' reads standard input\n"
    "    -o RESULTS.csv        the results sheet ('-' or none: standard output)\n"
    "    --report REPORT.html  also a report: a table and a chart (lines from 500)\n"
    "    --reference-level BQ_PER_L\n"
    "                          the level in Bq/L the report compares with (100)\n"
    "    --decimal-separator C '.' or ',' instead of the one the delimiter implies\n"
    "    --jobs N              evaluate pieces of the sheet on N threads (the\n"
    "                          processors available)\n"
    "    --required-detection-limit BQ_PER_L\n"
    "                          the detection limit in Bq/L a sheet's limits must\n"
    "                          reach (10, Council Directive 2013/51/Euratom)\n"
    "    --lab LAB.txt         the lab's Name, Address, Accreditation, Method for the\n"
    "                          report\n"
    "    --report-number NUMBER\n"
    "                          the report's number\n"
    "    --client CLIENT       the client the report is for\n"
    "    --report-language de|en\n"
    "                          the report's language: de (German) or en (English, the\n"
    "                          default)\n"
    "    --client-address TEXT the client's address for the report\n"
    "    --received DATE       the day the samples were received (2026-03-04 or\n"
    "                          04.03.2026)\n"
    "    --issued DATE         the report's date of issue (today, or\n"
    "                          SOURCE_DATE_EPOCH's day)\n"
    "    --remark TEXT         a remark or deviation from the method for the report\n"
    "    --report-column COLUMN\n"
    "                          also show this column of the sheet in the report\n"
    "  show FILE.wsa...        one CSV row per configuration file\n"
    "\n"
    "Exit status: 0 every row evaluated, 1 a row failed (see its error column),\n"
    "2 a usage error or a sheet that cannot be read. See radon-in-water-cli(1).\n";

}  // namespace cli
