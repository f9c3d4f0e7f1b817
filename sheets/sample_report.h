#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/lab_details.h"
#include "sheets/report_chart.h"
#include "sheets/report_date.h"
#include "sheets/report_language.h"
#include "sheets/report_values.h"
#include "sheets/report_words.h"
#include "sheets/result_statement.h"
#include "sheets/sample_sheet.h"

namespace radon {

// A file a report was made from, named by its file name, and the SHA-256
// of its bytes (64 lowercase hexadecimal digits).
struct FileDigest {
    std::string name, sha256;

    bool operator==(const FileDigest&) const = default;
};

// What a report says of its issue beyond the sheet: who issues it and for
// whom, in which language, and the remarks; the same fields as a front
// end's are read (ReportSettings) and as the report takes them
// (ReportOptions), which MakeReportOptions copies whole.
struct ReportIssuer {
    // Who issues the report and for whom; with any of them the report
    // names them, its date of issue (madeAt's date) and has lines to sign.
    LabDetails lab;
    std::string reportNumber, client;
    // The report's language: its words and the form of its dates.
    ReportLanguage language = ReportLanguage::English;
    // The client's address (lines joined by "\n"), the day the samples
    // were received, the day of issue (none: madeAt's day) and the remarks
    // and deviations from the method, each a paragraph under "Remarks".
    std::string clientAddress;
    std::optional<CalendarDate> received, issued;
    std::vector<std::string> remarks;
};

// The count of samples from which a report writes its results as lines
// (ReportOptions::linesFrom): one sample fewer in a table and a chart
// prints in about 0.7 GiB of Chromium's memory (0.4 of it the browser's
// own), 2,000 would take 1.5 GiB; every shorter report keeps its table and
// its chart.
inline constexpr std::size_t LongReportSamples = 500;

struct ReportOptions : ReportIssuer {
    double referenceLevel = 100;  // Bq/L
    std::string referenceLevelText = "100";
    std::string sheetName;  // as the user named it; the report names only its file name
    std::string madeAt;     // LocalTimeText of the time the report is made
    std::string programVersion;
    // The program that made the report, as the report names it: each front
    // end its own.
    std::string maker = "radon-in-water-cli";
    // The detection limit a result must reach, and where that requirement
    // comes from; stated and checked only for a sheet with limit columns.
    double requiredDetectionLimit = DirectiveDetectionLimit;  // Bq/L
    std::string requiredDetectionLimitText = DirectiveDetectionLimitText;
    std::string requiredDetectionLimitSource = DirectiveDetectionLimitSource;
    // What the report was made from: the SHA-256 of the sheet's bytes
    // (empty: not stated) and of each configuration file a row used, by
    // its file name.
    std::string sheetSha256;
    std::vector<FileDigest> configurationDigests;
    // From this many evaluated samples on, the results are lines of text
    // and the chart is left out (ReportLines): what a browser prints of a
    // table grows with its cells, and 10,000 samples of a cell per value no
    // longer print on a laptop.
    std::size_t linesFrom = LongReportSamples;
};

// The source a report names for a required detection limit the user set.
inline constexpr std::string_view LabRequiredDetectionLimitSource =
    Words(ReportWord::LabRequiredLimitSource);

// The report of an evaluated sheet, one self-contained HTML page (inline
// CSS and SVG, no script, nothing fetched) that prints on A4: the sheet, the
// time it was made and the program version; one table row per evaluated
// sample (sample, sampled at, analysed at, the concentration at analysis, the
// concentration ± U (k = 2) rounded by GumRounded, pCi/L, and its standing
// against the reference level); a chart with each sample's concentration and
// its ± U bar against the reference-level line, in panels of at most
// ChartRowsPerPanel samples that share one scale; the rows that failed with
// their messages; and a footnote with the model, its constants and what it
// neglects. A sheet with the limit columns adds, per sample, its decision
// threshold and detection limit: a result at or below its threshold is
// stated as StateResult states it ("not detected (< y#)", no measured value,
// no bar in the chart but a "<" at y#), a detection limit above the required
// one is marked so; a result whose ± U reaches below zero is its best
// estimate with its coverage interval.
// From options.linesFrom evaluated samples on, the table is lines of text
// that say the same of each sample (ResultsLines) and the chart is left out
// with a sentence saying so: a browser prints a box a cell and a mark.
// Texts from the sheet are escaped. On a screen the page follows
// the reader: narrower than the table, each sample is its name over labelled
// lines; a dark preference and forced colours recolour it (paper stays
// light). The heading and sections are in a <main>, the footnote its footer.
// Never throws (beyond std::bad_alloc).
std::string SheetReport(const SheetSummary& summary, const std::vector<SheetRow>& rows,
                        const ReportOptions& options);

}  // namespace radon
