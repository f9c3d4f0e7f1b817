#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/report_chart.h"
#include "sheets/report_language.h"
#include "sheets/report_words.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"

namespace radon {

// The report's table of results: a row per evaluated sample, its columns in
// the order they stand (the sample, where it was taken and what the lab
// names of it, the inputs behind its result, the times, the concentrations
// and its standing, the limits where the sheet has them).

// The sheet's rows sorted for the report: those evaluated, with their
// standing, those that failed (of any kind), and how many evaluated
// quality-control rows (blanks, controls) are left out of it.
struct ReportRows {
    std::vector<ChartSample> evaluated;
    std::vector<const SheetRow*> failed;
    std::size_t leftOut = 0;
    bool anyAtAnalysis = false, anyAtSampling = false;

    // The time the concentrations are given for, as the result's heading
    // names it.
    std::string_view When(ReportLanguage language) const {
        return anyAtSampling && !anyAtAnalysis   ? Words(ReportWord::AtSampling, language)
               : anyAtAnalysis && !anyAtSampling ? Words(ReportWord::AtAnalysis, language)
                                                 : Words(ReportWord::AtSamplingMarked, language);
    }
};

ReportRows SortedRows(const std::vector<SheetRow>& rows, double referenceLevel, char separator);

// The one offset from UTC the report writes its times in: that of the
// first time the sheet gives, so that a day's sheet reads as the lab wrote
// it; none when no evaluated row has times.
std::optional<std::int64_t> ReportZone(const std::vector<ChartSample>& evaluated);

// The labels a narrow screen shows a sample's lines with: each column's
// heading, in one style rule for the column, written once for every row
// (the sample's own cell, its first, has none: it heads the sample's
// block). For the report's style sheet.
//   @media screen and (max-width: 50em) {
//   .results td:nth-child(2)::before { content: "Location"; } ... }
std::string NarrowScreenLabels(const SheetSummary& summary, const ReportOptions& options,
                               const ReportRows& rows);

// The table's heading, the table and the statement under it, the times in
// `zone` (ReportZone). Texts from the sheet are escaped.
std::string ResultsTable(const SheetSummary& summary, const ReportOptions& options,
                         const ReportRows& rows, const std::optional<std::int64_t>& zone);

}  // namespace radon
