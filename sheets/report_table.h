#pragma once

#include <array>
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

// The results' columns, each with its heading.
enum class Column : std::size_t {
    Sample,
    SampledAt,
    AnalysedAt,
    AtAnalysis,
    Result,
    Picocuries,
    Standing,
    Limits,
    Location,
    Inputs,
    Details,
    Count
};

class Headings {
public:
    Headings(const SheetSummary& summary, const ReportOptions& options, const ReportRows& rows);

    // A column's heading as plain text (the reference level as the user
    // wrote it), for HTML to be escaped.
    const std::string& operator[](Column column) const {
        return texts_[static_cast<std::size_t>(column)];
    }

private:
    std::array<std::string, static_cast<std::size_t>(Column::Count)> texts_;
};

// The columns in the order they stand: where and from what a result comes
// next to its sample, so a printed report traces each one alone. The
// location and the limits only where the sheet has them.
std::vector<Column> ColumnOrder(const SheetSummary& summary);

// The pieces of a sample's row as plain text, for HTML to be escaped.
// The inputs behind a result as the evaluation read them, each kept whole
// by no-break spaces ("Vw\u00a0100 Va\u00a0130 ... Ca\u00a01000\u00a0±\u00a010\u00a0%");
// a time in the report's zone and language ("2026-03-02 07:40", empty
// where the row gives none or the report has no zone, nothing where the
// text reads as no time); a limit, or a dash where the row gives none.
std::string InputsText(const SheetRow& row, bool withBackground);
std::optional<std::string> TimeShown(const std::string& text,
                                     const std::optional<std::int64_t>& zone,
                                     ReportLanguage language);
std::string LimitText(const std::optional<double>& limit, char separator);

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
