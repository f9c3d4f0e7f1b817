#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sheets/report_language.h"
#include "sheets/report_values.h"
#include "sheets/sample_sheet.h"

namespace radon {

// The report's chart: each evaluated sample's concentration as a mark with
// its ± U bar (the mark's shape, as its colour, by its standing: a triangle
// up above the level, down below it, a diamond not distinguishable; the
// legend shows the same shapes), against the reference level's dashed line, on one scale of
// round ticks for every panel. Panels hold at most ChartRowsPerPanel samples,
// so that a printed page breaks between them, not inside one.
inline constexpr std::size_t ChartRowsPerPanel = 50;

struct ChartSample {
    const SheetRow* row;
    LevelComparison comparison;
};
struct ChartLevel {
    double value;
    std::string text;  // as the user wrote it
};

// The chart's heading, legend and panels (inline SVG) for the samples, or
// nothing when there are none. Texts from the sheet are escaped.
std::string ReportChart(const std::vector<ChartSample>& samples, const ChartLevel& level,
                        char separator, ReportLanguage language = ReportLanguage::English);

}  // namespace radon
