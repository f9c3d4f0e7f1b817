#include "sheets/report_table.h"

#include <string_view>
#include <utility>

#include "arithmetic/errors.h"
#include "arithmetic/number_text.h"
#include "calculation/calculation.h"
#include "sheets/cell_text.h"
#include "sheets/html_text.h"
#include "sheets/report_words.h"
#include "sheets/sample_time.h"

namespace radon {

namespace {

constexpr std::string_view NoBreakSpace = "\u00a0";

// A number the evaluation read, kept whole on its line: its spaces ("10 %")
// no-break spaces. A cell that held letters of another writing direction or
// direction controls was no number, so it needs no isolation of its own (an
// element per number would weigh on a long report); balanced all the same.
std::string InputNumber(std::string_view text) {
    std::string number;
    for (const char character : BalancedDirections(text)) {
        number +=
            character == ' ' ? std::string_view(NoBreakSpace) : std::string_view(&character, 1);
    }
    return number;
}

// An input as the inputs' cell writes it: its symbol and number, a line
// breaking only between two inputs ("Vw\u00a0100", "Ca\u00a01000\u00a0±\u00a010\u00a0%").
std::string InputText(std::string_view symbol, const std::string& text, const std::string& u) {
    std::string input = std::string(symbol) + std::string(NoBreakSpace) + InputNumber(text);
    if (!TrimmedCell(u).empty()) {
        Append(input, {NoBreakSpace, "±", NoBreakSpace, InputNumber(TrimmedCell(u))});
    }
    return input;
}

// The further columns a lab has the report show, each a line of its name
// and the sample's cell.
std::string DetailsText(const std::vector<std::string>& columns, const SheetRow& row) {
    std::string text;
    for (std::size_t at = 0; at < columns.size() && at < row.reportCells.size(); ++at) {
        text += "<div>" + Escaped(columns[at]) + ": " + Isolated(row.reportCells[at]) + "</div>";
    }
    return text;
}

// A time as the table writes it, its date kept on one line:
// "<span>2026-03-02</span> 07:40", German "<span>02.03.2026</span> 07:40".
std::string TimeText(const std::string& text, const std::optional<std::int64_t>& zone,
                     ReportLanguage language) {
    const std::optional<std::string> shown = TimeShown(text, zone, language);
    if (!shown) return Isolated(text);
    if (shown->empty()) return {};
    const std::size_t space = shown->find(' ');
    return "<span>" + shown->substr(0, space) + "</span> " + shown->substr(space + 1);
}

// What a sample's row writes, and how. A narrow screen shows a sample as
// its name over labelled lines instead of columns: the labels are the
// style's (NarrowScreenLabels), one rule a column, not an attribute a cell.
struct RowWriter {
    const SheetSummary& summary;
    const ReportOptions& options;
    const std::optional<std::int64_t>& zone;
    bool anyAtSampling;

    static std::string Cell(std::string_view cls, const std::string& text) {
        std::string cell = "<td";
        if (!cls.empty()) Append(cell, {" class=\"", cls, "\""});
        Append(cell, {">", text, "</td>"});
        return cell;
    }

    std::string Result(const SheetRow& row, const ResultStatement& statement) const {
        const std::string mark = row.decayCorrected || !anyAtSampling ? "" : " *";
        return Escaped(statement.result) + mark;
    }

    std::string Limits(const SheetRow& row) const {
        const char separator = summary.decimalSeparator;
        const bool aboveRequired =
            row.detectionLimit && *row.detectionLimit > options.requiredDetectionLimit;
        return Cell(aboveRequired ? "number above" : "number",
                    LimitText(row.decisionThreshold, separator) + " / " +
                        LimitText(row.detectionLimit, separator) +
                        (aboveRequired ? "<br>" + std::string(Words(ReportWord::AboveRequiredLimit,
                                                                    options.language))
                                       : std::string()));
    }

    std::string Row(const ChartSample& sample) const {
        const SheetRow& row = *sample.row;
        const ResultStatement statement =
            StateResult(row, options.referenceLevel, summary.decimalSeparator, options.language);
        // A row with warnings is marked where it stands; they are listed
        // below the chart.
        const std::string mark =
            row.warnings.empty()
                ? std::string()
                : " <small class=\"warned\">" +
                      std::string(Words(ReportWord::WarningMark, options.language)) + "</small>";
        std::string html = "<tr class=\"sample\"><td>" + Isolated(row.sample) + mark + "</td>";
        if (summary.locationColumn) html += Cell("", Isolated(row.location));
        if (!summary.reportColumns.empty()) {
            html += Cell("details", DetailsText(summary.reportColumns, row));
        }
        html += Cell("inputs", Escaped(InputsText(row, summary.backgroundColumn))) +
                Cell("time", TimeText(row.sampledAt, zone, options.language)) +
                Cell("time", TimeText(row.analysedAt, zone, options.language)) +
                Cell("number", Escaped(statement.atAnalysis)) +
                Cell("number", Result(row, statement)) +
                Cell("number", Escaped(statement.picocuries)) +
                Cell(ComparisonClass(sample.comparison),
                     ComparisonWord(sample.comparison, options.language));
        if (summary.limitColumns) html += Limits(row);
        return html + "</tr>\n";
    }
};

}  // namespace

Headings::Headings(const SheetSummary& summary, const ReportOptions& options,
                   const ReportRows& rows) {
    const ReportLanguage language = options.language;
    for (const auto& [column, word] : {std::pair{Column::Sample, ReportWord::SampleHeading},
                                       {Column::SampledAt, ReportWord::SampledAtHeading},
                                       {Column::AnalysedAt, ReportWord::AnalysedAtHeading},
                                       {Column::AtAnalysis, ReportWord::AtAnalysisHeading},
                                       {Column::Picocuries, ReportWord::PicocuriesHeading},
                                       {Column::Limits, ReportWord::LimitsHeading},
                                       {Column::Location, ReportWord::LocationHeading},
                                       {Column::Details, ReportWord::DetailsHeading}}) {
        texts_[static_cast<std::size_t>(column)] = Words(word, language);
    }
    texts_[static_cast<std::size_t>(Column::Result)] =
        Words(ReportWord::ResultHeading, language, {rows.When(language)});
    texts_[static_cast<std::size_t>(Column::Standing)] =
        Words(ReportWord::StandingHeading, language, {options.referenceLevelText});
    texts_[static_cast<std::size_t>(Column::Inputs)] =
        Words(summary.backgroundColumn ? ReportWord::InputsWithBackgroundHeading
                                       : ReportWord::InputsHeading,
              language);
}

std::vector<Column> ColumnOrder(const SheetSummary& summary) {
    std::vector<Column> order = {Column::Sample};
    if (summary.locationColumn) order.push_back(Column::Location);
    if (!summary.reportColumns.empty()) order.push_back(Column::Details);
    // One at a time: GCC 12 at -O3 misreports an insert of a list here as
    // writing out of bounds (-Warray-bounds).
    for (const Column column :
         {Column::Inputs, Column::SampledAt, Column::AnalysedAt, Column::AtAnalysis, Column::Result,
          Column::Picocuries, Column::Standing}) {
        order.push_back(column);
    }
    if (summary.limitColumns) order.push_back(Column::Limits);
    return order;
}

// The empty loop's background as read, 0 for an empty cell, with its u.
std::string InputsText(const SheetRow& row, bool withBackground) {
    std::string text =
        InputText("Vw", row.waterVolume, {}) + " " + InputText("Va", row.airVolume, {}) + " " +
        InputText("c", row.correction, {}) + " " + InputText("T", row.waterTemperature, {}) + " " +
        InputText("Ca", row.airConcentration, row.uAirConcentration);
    if (withBackground) {
        text +=
            " " + InputText("C0", row.background.empty() ? "0" : row.background, row.uBackground);
    }
    return text;
}

std::optional<std::string> TimeShown(const std::string& text,
                                     const std::optional<std::int64_t>& zone,
                                     ReportLanguage language) {
    if (TrimmedCell(text).empty() || !zone) return std::string();
    try {
        const std::int64_t seconds = ReadSampleInstant(text).seconds;
        return language == ReportLanguage::English ? WallTimeText(seconds, *zone)
                                                   : DateTimeText(seconds, *zone, language);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

std::string LimitText(const std::optional<double>& limit, char separator) {
    if (!limit) return "–";
    return NumberToText(*limit, ConcentrationPrecision, ConcentrationDecimals, separator);
}

ReportRows SortedRows(const std::vector<SheetRow>& rows, double referenceLevel, char separator) {
    ReportRows sorted;
    for (const SheetRow& row : rows) {
        // A row that failed is listed whatever its kind: it makes the
        // report a draft, which says why.
        if (!row.error.empty()) {
            sorted.failed.push_back(&row);
            continue;
        }
        if (row.qualityControl) {
            ++sorted.leftOut;
            continue;
        }
        sorted.evaluated.push_back({&row, StateResult(row, referenceLevel, separator).comparison});
        (row.decayCorrected ? sorted.anyAtSampling : sorted.anyAtAnalysis) = true;
    }
    return sorted;
}

// The one offset from UTC the report writes its times in: that of the
// first time the sheet gives, so that a day's sheet reads as the lab wrote
// it; none when no evaluated row has times.
std::optional<std::int64_t> ReportZone(const std::vector<ChartSample>& evaluated) {
    for (const ChartSample& sample : evaluated) {
        for (const std::string* text : {&sample.row->sampledAt, &sample.row->analysedAt}) {
            if (TrimmedCell(*text).empty()) continue;
            try {
                return ReadSampleInstant(*text).offset;
            } catch (const Exception&) {
                // Evaluated rows' times have been read; this is not reached.
            }
        }
    }
    return std::nullopt;
}

std::string NarrowScreenLabels(const SheetSummary& summary, const ReportOptions& options,
                               const ReportRows& rows) {
    const Headings headings = Headings(summary, options, rows);
    const std::vector<Column> order = ColumnOrder(summary);
    std::string rules = "@media screen and (max-width: 50em) {\n";
    for (std::size_t at = 1; at < order.size(); ++at) {
        Append(rules, {".results td:nth-child(", IntegerText(static_cast<long long>(at) + 1),
                       ")::before { content: ", CssString(headings[order[at]]), "; }\n"});
    }
    return rules + "}\n";
}

std::string ResultsTable(const SheetSummary& summary, const ReportOptions& options,
                         const ReportRows& rows, const std::optional<std::int64_t>& zone) {
    const Headings headings = Headings(summary, options, rows);
    std::string html = "<h2>" + std::string(Words(ReportWord::ResultsHeading, options.language)) +
                       "</h2>\n<table class=\"results\">\n<thead><tr>";
    for (const Column column : ColumnOrder(summary))
        html += "<th>" + Escaped(headings[column]) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    const RowWriter writer{summary, options, zone, rows.anyAtSampling};
    for (const ChartSample& sample : rows.evaluated) html += writer.Row(sample);
    // The results are those of the samples as the lab received them.
    return html + "</tbody>\n</table>\n<p class=\"statement\">" +
           std::string(Words(ReportWord::ItemsTestedStatement, options.language)) + "</p>\n";
}

}  // namespace radon
