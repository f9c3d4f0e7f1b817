#pragma once

#include <string>
#include <vector>

#include "sheets/report_chart.h"
#include "sheets/report_values.h"
#include "sheets/sample_sheet.h"

namespace radon {

struct ReportOptions {
    double referenceLevel = 100;  // Bq/L
    std::string referenceLevelText = "100";
    std::string sheetName;  // as the user named it
    std::string madeAt;     // LocalTimeText of the time the report is made
    std::string programVersion;
};

// The report of an evaluated sheet, one self-contained HTML page (inline
// CSS and SVG, no script, nothing fetched) that prints on A4: the sheet, the
// time it was made and the program version; one table row per evaluated
// sample (sample, sampled at, analysed at, the window's concentration, the
// concentration ± U (k = 2) rounded by GumRounded, pCi/L, and its standing
// against the reference level); a chart with each sample's concentration and
// its ± U bar against the reference-level line, in panels of at most
// ChartRowsPerPanel samples that share one scale; the rows that failed with
// their messages; and a footnote with the model, its constants and what it
// neglects. Texts from the sheet are escaped. On a screen the page follows
// the reader: narrower than the table, each sample is its name over labelled
// lines; a dark preference and forced colours recolour it (paper stays
// light). The heading and sections are in a <main>, the footnote its footer.
// Never throws (beyond std::bad_alloc).
std::string SheetReport(const SheetSummary& summary, const std::vector<SheetRow>& rows,
                        const ReportOptions& options);

}  // namespace radon
