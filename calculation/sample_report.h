#pragma once

#include <string>
#include <vector>

#include "calculation/sample_sheet.h"

namespace radon {

// A result and its expanded uncertainty rounded for a report: U to two
// significant digits, the value to the same decimal place, each rounded
// half-up on its 18-digit expansion like NumberToText. A U of zero, or one
// that is not finite, leaves the value as NumberToText(value, 7, 3) and U
// as "0".
//   (3.0834, 0.6166) -> {"3.08", "0.62"}     (1234.5, 87.6) -> {"1235", "88"}
//   (25431, 1234)    -> {"25400", "1200"}    (0.5, 0.0996) -> {"0.50", "0.10"}
struct RoundedResult {
    std::string value, uncertainty;
};
RoundedResult GumRounded(double value, double expandedUncertainty, char decimalSeparator);

// Where a result stands against a reference level: above or below when the
// whole interval value ± U lies on that side, not distinguishable when the
// level lies within it (its ends included).
enum class LevelComparison { Above, Below, NotDistinguishable };
LevelComparison CompareWithLevel(double value, double expandedUncertainty, double level);
// How the report words a comparison ("above", "below", "not distinguishable"),
// and the class its marks are styled by ("above", "below", "unclear").
const char* ComparisonWord(LevelComparison comparison);
const char* ComparisonClass(LevelComparison comparison);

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
// neglects. Texts from the sheet are escaped. Never throws (beyond
// std::bad_alloc).
inline constexpr std::size_t ChartRowsPerPanel = 50;
std::string SheetReport(const SheetSummary& summary, const std::vector<SheetRow>& rows,
                        const ReportOptions& options);

}  // namespace radon
