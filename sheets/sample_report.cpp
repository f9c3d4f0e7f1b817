/*
 * Assembles the report page as one string from an evaluated sheet's summary and rows. SheetReport
 * sorts the rows first, and that sorted set, the zone taken from it and the issue details feed the
 * sections, so they all work from the same grouping. The helpers return finished HTML fragments
 * that are joined in page order. Values passed to Words may already hold markup, so escaping
 * belongs to whoever builds the value, before it is wrapped or inserted.
 */
#include "sheets/sample_report.h"

#include <optional>
#include <string_view>
#include <vector>

#include "arithmetic/number_text.h"
#include "sheets/html_text.h"
#include "sheets/report_footnote.h"
#include "sheets/report_issuer.h"
#include "sheets/report_lines.h"
#include "sheets/report_style.h"
#include "sheets/report_table.h"
#include "sheets/report_words.h"
#include "sheets/sample_time.h"

namespace radon {

namespace {

// Joins the column names with commas, each escaped before it is set as code. An empty list would
// give an empty text, which is why Details picks other words for that case.
std::string UncertainInputsText(const std::vector<std::string>& columns) {
    std::string text;
    for (const std::string& column : columns) {
        if (!text.empty()) text += ", ";
        text += "<code>" + Escaped(column) + "</code>";
    }
    return text;
}

// The page's head: its title, the report's style (with the table's
// `labels`) and the printed pages' foot.
std::string Head(const ReportOptions& options, const ReportIssue& issue, std::string_view labels) {
    const ReportLanguage language = options.language;
    // The content policy blocks everything except inline style, so a script, image or font added
    // to the page would not load. The labels land inside the style element, where HTML entities
    // are not decoded, so they must arrive as finished CSS. PrintedPageStyle comes after that
    // element is closed and has to bring its own.
    return "<!DOCTYPE html>\n<html lang=\"" + std::string(Words(ReportWord::Language, language)) +
           "\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
           "'unsafe-inline'\">\n<meta name=\"viewport\" content=\"width=device-width, "
           "initial-scale=1\">\n<title>" +
           Words(ReportWord::DocumentTitle, language,
                 {Escaped(ReportFileName(options.sheetName))}) +
           "</title>\n<style>\n" + std::string(ReportStyleSheet) + std::string(labels) +
           "</style>\n" + PrintedPageStyle(issue) + "</head>\n<body>\n";
}

// Wraps the text unchanged: the caller must have escaped it.
std::string Line(const std::string& text) { return "<div>" + text + "</div>\n"; }

// The source of the required detection limit in the report's words: the
// directive's and the lab's as the word table has them, another as given.
std::string LimitSourceText(const std::string& source, ReportLanguage language) {
    // The match is on the exact text. The options start out with the directive's source, so an
    // unchanged default is stated in the report's language, while a source worded in any other way
    // falls through and is only escaped.
    if (source == DirectiveDetectionLimitSource) {
        return std::string(Words(ReportWord::DirectiveLimitSource, language));
    }
    if (source == LabRequiredDetectionLimitSource) {
        return std::string(Words(ReportWord::LabRequiredLimitSource, language));
    }
    return Escaped(source);
}
// Like Line, adds markup without escaping, so text from the sheet or the options goes through an
// escaping call first.
std::string Strong(const std::string& text) { return "<strong>" + text + "</strong>"; }

// The details under the title: who issues the report, the sheet, who made
// it, the counts and what the numbers are.
std::string Details(const SheetSummary& summary, const ReportOptions& options,
                    const ReportIssue& issue, const ReportRows& rows,
                    const std::optional<std::int64_t>& zone) {
    const ReportLanguage language = options.language;
    // The block opened here is closed in the return statement, so every line in between must be
    // appended to this string.
    std::string html = "<div class=\"meta\">\n" + IssueLines(issue);
    html += Line(Words(ReportWord::SheetLine, language,
                       {Strong(Isolated(ReportFileName(options.sheetName)))}));
    html += Line(
        Words(ReportWord::MadeLine, language,
              {Escaped(options.madeAt), Escaped(options.maker), Escaped(options.programVersion)}));
    html += Line(Words(ReportWord::SamplesLine, language,
                       {IntegerText(static_cast<long long>(rows.evaluated.size())),
                        IntegerText(static_cast<long long>(rows.failed.size())),
                        Strong(Escaped(options.referenceLevelText) + " Bq/L")}));
    // Rows left out are in neither of the counts above. They get their own line, and only when
    // there are some.
    if (rows.leftOut > 0) {
        html += Line(Words(ReportWord::QualityControlLine, language,
                           {IntegerText(static_cast<long long>(rows.leftOut))}));
    }
    // Summary lists only the inputs whose columns were marked as used, so a sheet can have
    // uncertainty columns and still get the words for none given.
    const std::string uncertainties =
        summary.uncertainInputs.empty()
            ? std::string(Words(ReportWord::UncertaintiesNotGiven, language))
            : Words(ReportWord::UncertaintiesFrom, language,
                    {UncertainInputsText(summary.uncertainInputs)});
    // One flag for the whole sheet picks the decay wording; the sentence does not speak for single
    // rows.
    html += Line(Words(
        ReportWord::ConcentrationsLine, language,
        {Words(rows.anyAtSampling ? ReportWord::DecayCorrected : ReportWord::NoDecayCorrection,
               language),
         uncertainties}));
    if (zone) html += Line(Words(ReportWord::TimesLine, language, {OffsetText(*zone)}));
    // Depends on the sheet having a limit column, not on a row having a limit filled in.
    if (summary.limitColumns) {
        html += Line(Words(ReportWord::RequiredLimitLine, language,
                           {Strong(Escaped(options.requiredDetectionLimitText) + " Bq/L"),
                            LimitSourceText(options.requiredDetectionLimitSource, language)}));
    }
    return html + "</div>\n";
}

// The evaluated rows with warnings, each with its line and all of them.
std::string WarnedRows(const std::vector<ChartSample>& evaluated, ReportLanguage language) {
    std::string items;
    for (const ChartSample& sample : evaluated) {
        // The chart sample points to its row instead of holding it, so the caller's rows must
        // outlive the sorted set.
        const SheetRow& row = *sample.row;
        if (row.warnings.empty()) continue;
        // The warning texts are marked as German whatever the report's language, since
        // WarningsText takes no language.
        items += "<li>" +
                 Words(ReportWord::WarningRow, language,
                       {IntegerText(static_cast<long long>(row.line)), Isolated(row.sample),
                        "<span lang=\"de\">" + Isolated(WarningsText(row)) + "</span>"}) +
                 "</li>\n";
    }
    // Without an item there is no heading either, so the caller can append the result
    // unconditionally.
    if (items.empty()) return {};
    return "<h2>" + std::string(Words(ReportWord::WarningsHeading, language)) +
           "</h2>\n<ul class=\"warnings\">\n" + items + "</ul>\n";
}

// Lists each failed row by line, sample and message, and returns an empty text when nothing
// failed.
std::string FailedRows(const std::vector<const SheetRow*>& failed, ReportLanguage language) {
    if (failed.empty()) return {};
    std::string html = "<h2>" + std::string(Words(ReportWord::FailedHeading, language)) +
                       "</h2>\n<ul class=\"failed\">\n";
    for (const SheetRow* row : failed) {
        html += "<li>" +
                Words(ReportWord::FailedRow, language,
                      {IntegerText(static_cast<long long>(row->line)), Isolated(row->sample),
                       Isolated(row->error)}) +
                "</li>\n";
    }
    return html + "</ul>\n";
}

}  // namespace

std::string SheetReport(const SheetSummary& summary, const std::vector<SheetRow>& rows,
                        const ReportOptions& options) {
    const ReportRows sorted = SortedRows(rows, options.referenceLevel, summary.decimalSeparator);
    const std::optional<std::int64_t> zone = ReportZone(sorted.evaluated);
    const ReportLanguage language = options.language;
    ReportIssue issue;
    issue.lab = options.lab;
    issue.reportNumber = options.reportNumber;
    issue.client = options.client;
    // Without a day of issue, the part of madeAt before its first space is used. If there is no
    // space, find returns npos and substr keeps the whole text.
    issue.issuedOn = options.issued ? DateText(*options.issued, language)
                                    : options.madeAt.substr(0, options.madeAt.find(' '));
    issue.language = language;
    issue.clientAddress = options.clientAddress;
    if (options.received) issue.receivedOn = DateText(*options.received, language);
    // A failed row, a quality-control row's too, leaves the sheet's
    // evaluation unfinished: the report is no more than a draft.
    issue.draft = summary.failedRows > 0;
    // One main part a reader can jump to, its headings in order; the
    // footnote is the page's footer.
    std::string html =
        Head(options, issue, NarrowScreenLabels(summary, options, sorted)) + "<main>\n";
    if (issue.draft) {
        html +=
            "<p class=\"draft\">" + std::string(Words(ReportWord::DraftMark, language)) + "</p>\n";
    }
    html += IssuerHeading(options.lab, language) + "<h1>" +
            std::string(Words(ReportWord::Title, language)) + "</h1>\n";
    html += Details(summary, options, issue, sorted, zone);
    // With linesFrom at 500, 499 samples still get the table and chart and 500 get lines. The
    // check for an empty list matters when linesFrom is 0: without it, a sheet with no evaluated
    // sample would say that its chart was left out.
    if (!sorted.evaluated.empty() && sorted.evaluated.size() >= options.linesFrom) {
        // A chart of a mark a sample would print as many pages again, of a
        // box or more a mark.
        html += ResultsLines(summary, options, sorted, zone) + "<h2>" +
                std::string(Words(ReportWord::ChartHeading, language)) + "</h2>\n<p>" +
                Words(ReportWord::ChartLeftOut, language,
                      {IntegerText(static_cast<long long>(sorted.evaluated.size()))}) +
                "</p>\n";
    } else {
        html += ResultsTable(summary, options, sorted, zone);
        html += ReportChart(sorted.evaluated, {options.referenceLevel, options.referenceLevelText},
                            summary.decimalSeparator, language);
    }
    // These parts follow the results in either form. The main element closes here, before the
    // footnote is added.
    html += WarnedRows(sorted.evaluated, language) + FailedRows(sorted.failed, language) +
            ReportRemarks(options) + SignatureLines(issue) + "</main>\n";
    return html + ReportFootnote(summary, options) + "</body>\n</html>\n";
}

}  // namespace radon
