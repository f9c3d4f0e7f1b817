#include "sheets/report_lines.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "arithmetic/number_text.h"
#include "sheets/html_text.h"
#include "sheets/report_words.h"
#include "sheets/result_statement.h"

namespace radon {

namespace {

// A column of the lines: which, and whether its texts stand right-aligned
// (the numbers, as the table's do).
struct LineColumn {
    Column column;
    bool right = false;
};

// The two lines of a sample: what it gives and how it stands, then, four
// spaces in, where and from what it comes.
struct LineLayout {
    std::vector<LineColumn> first, second;
};

constexpr std::string_view SecondIndent = "    ";
constexpr std::string_view Gap = "  ";

LineLayout LayoutOf(const SheetSummary& summary) {
    LineLayout layout;
    layout.first.push_back({Column::Sample});
    if (summary.locationColumn) layout.first.push_back({Column::Location});
    for (const Column column : {Column::AtAnalysis, Column::Result, Column::Picocuries}) {
        layout.first.push_back({column, true});
    }
    layout.first.push_back({Column::Standing});
    if (summary.limitColumns) layout.first.push_back({Column::Limits});
    layout.second = {{Column::SampledAt}, {Column::AnalysedAt}, {Column::Inputs}};
    if (!summary.reportColumns.empty()) layout.second.push_back({Column::Details});
    return layout;
}

// A text from the sheet as the lines hold it: escaped, isolated.
std::string Apart(const std::string& text) { return Isolated(text, false); }

// Each column's text of a sample, escaped, by Column.
class SampleTexts {
public:
    SampleTexts(const ChartSample& sample, const SheetSummary& summary,
                const ReportOptions& options, const std::optional<std::int64_t>& zone,
                bool anyAtSampling) {
        const SheetRow& row = *sample.row;
        const ResultStatement statement =
            StateResult(row, options.referenceLevel, summary.decimalSeparator, options.language);
        Set(Column::Sample, Apart(row.sample));
        Set(Column::Location, Apart(row.location));
        std::string details;
        for (std::size_t at = 0; at < summary.reportColumns.size() && at < row.reportCells.size();
             ++at) {
            if (at > 0) details += "; ";
            Append(details, {Escaped(summary.reportColumns[at]), ": ", Apart(row.reportCells[at])});
        }
        Set(Column::Details, details);
        Set(Column::Inputs, Apart(InputsText(row, summary.backgroundColumn)));
        Set(Column::SampledAt, Time(row.sampledAt, zone, options.language));
        Set(Column::AnalysedAt, Time(row.analysedAt, zone, options.language));
        Set(Column::AtAnalysis, Escaped(statement.atAnalysis));
        const bool marked = !row.decayCorrected && anyAtSampling;
        Set(Column::Result, Escaped(statement.result) + (marked ? " *" : ""));
        Set(Column::Picocuries, Escaped(statement.picocuries));
        Set(Column::Standing, ComparisonWord(sample.comparison, options.language));
        const char separator = summary.decimalSeparator;
        Set(Column::Limits, LimitText(row.decisionThreshold, separator) + " / " +
                                LimitText(row.detectionLimit, separator));
        // After the line, so that the few it concerns widen no column.
        if (summary.limitColumns && row.detectionLimit &&
            *row.detectionLimit > options.requiredDetectionLimit) {
            Append(marks_, {Gap, Words(ReportWord::AboveRequiredLimit, options.language)});
        }
        if (!row.warnings.empty()) {
            Append(marks_, {Gap, Words(ReportWord::WarningMark, options.language)});
        }
    }

    // What the first line says after its columns: a detection limit above
    // the required one, the row's warnings.
    const std::string& Marks() const { return marks_; }

    const std::string& operator[](Column column) const {
        return texts_[static_cast<std::size_t>(column)];
    }

private:
    static std::string Time(const std::string& text, const std::optional<std::int64_t>& zone,
                            ReportLanguage language) {
        const std::optional<std::string> shown = TimeShown(text, zone, language);
        return shown ? Escaped(*shown) : Apart(text);
    }
    void Set(Column column, std::string text) {
        texts_[static_cast<std::size_t>(column)] = std::move(text);
    }

    std::array<std::string, static_cast<std::size_t>(Column::Count)> texts_;
    std::string marks_;
};

// A heading broken into lines of at most `width` columns between its
// words (a word wider stands alone on its line).
std::vector<std::string> HeadingLines(const std::string& heading, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t from = 0;
    while (from <= heading.size()) {
        std::size_t end = heading.find(' ', from);
        if (end == std::string::npos) end = heading.size();
        const std::string word = Escaped(heading.substr(from, end - from));
        if (!line.empty() && LineWidth(line) + 1 + LineWidth(word) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        from = end + 1;
    }
    lines.push_back(line);
    return lines;
}

// `text` in a column `width` wide: padded on its left or right.
void AppendPadded(std::string& line, const std::string& text, std::size_t width, bool right) {
    const std::string padding(width - std::min(width, LineWidth(text)), ' ');
    Append(line, {right ? padding : "", text, right ? "" : padding});
}

// One of the two lines of the lines' heading or of a sample: the columns'
// texts, each as wide as its column, but the last, which ends the line.
struct LineWriter {
    const std::vector<LineColumn>& columns;
    std::vector<std::size_t> widths;
    std::string_view indent;

    std::string Line(const std::vector<std::string>& texts) const {
        std::string line(indent);
        for (std::size_t at = 0; at < columns.size(); ++at) {
            if (at > 0) line += Gap;
            const bool last = at + 1 == columns.size();
            AppendPadded(line, texts[at], last && !columns[at].right ? 0 : widths[at],
                         columns[at].right);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line + "\n";
    }

    // The columns' headings, each over as many lines as its width needs.
    std::string Heading(const Headings& headings) const {
        std::vector<std::vector<std::string>> broken;
        std::size_t lines = 0;
        for (std::size_t at = 0; at < columns.size(); ++at) {
            broken.push_back(HeadingLines(headings[columns[at].column], widths[at]));
            lines = std::max(lines, broken.back().size());
        }
        std::string text;
        for (std::size_t line = 0; line < lines; ++line) {
            std::vector<std::string> texts;
            texts.reserve(broken.size());
            for (const std::vector<std::string>& heading : broken) {
                texts.push_back(line < heading.size() ? heading[line] : std::string());
            }
            text += Line(texts);
        }
        return text;
    }
};

// The width a heading may take before it breaks onto another line.
constexpr std::size_t HeadingWidth = 18;

// The columns' widths: each its widest text, its heading's widest word, and
// its heading's width up to HeadingWidth.
LineWriter WriterFor(const std::vector<LineColumn>& columns, std::string_view indent,
                     const std::vector<SampleTexts>& samples, const Headings& headings) {
    LineWriter writer{columns, {}, indent};
    writer.widths.reserve(columns.size());
    for (const LineColumn& column : columns) {
        std::size_t width = std::min(HeadingWidth, LineWidth(Escaped(headings[column.column])));
        for (const std::string& word : HeadingLines(headings[column.column], 0)) {
            width = std::max(width, LineWidth(word));
        }
        for (const SampleTexts& texts : samples) {
            width = std::max(width, LineWidth(texts[column.column]));
        }
        // The last column ends the line: its heading needs no breaking.
        if (&column == &columns.back()) {
            width = std::max(width, LineWidth(Escaped(headings[column.column])));
        }
        writer.widths.push_back(width);
    }
    return writer;
}

std::vector<std::string> TextsOf(const SampleTexts& texts, const std::vector<LineColumn>& columns) {
    std::vector<std::string> line;
    line.reserve(columns.size());
    for (const LineColumn& column : columns) line.push_back(texts[column.column]);
    return line;
}

}  // namespace

std::size_t LineWidth(std::string_view html) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < html.size(); ++at) {
        const auto byte = static_cast<unsigned char>(html[at]);
        if (byte == '&') {
            const std::size_t end = html.find(';', at);
            if (end != std::string_view::npos) at = end;
            ++width;
            continue;
        }
        if ((byte & 0xC0) == 0x80) continue;
        std::uint32_t code = byte;
        if (byte >= 0xC0 && at + 1 < html.size()) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            code = byte & (0x7F >> length);
            for (std::size_t next = 1; next < length && at + next < html.size(); ++next) {
                code = (code << 6) | (static_cast<unsigned char>(html[at + next]) & 0x3F);
            }
        }
        const bool direction = (code >= 0x200E && code <= 0x200F) ||
                               (code >= 0x202A && code <= 0x202E) ||
                               (code >= 0x2066 && code <= 0x2069);
        const bool combining = code >= 0x0300 && code <= 0x036F;
        if (!direction && !combining) ++width;
    }
    return width;
}

std::string ResultsLines(const SheetSummary& summary, const ReportOptions& options,
                         const ReportRows& rows, const std::optional<std::int64_t>& zone) {
    const Headings headings(summary, options, rows);
    const LineLayout layout = LayoutOf(summary);
    std::vector<SampleTexts> samples;
    samples.reserve(rows.evaluated.size());
    for (const ChartSample& sample : rows.evaluated) {
        samples.emplace_back(sample, summary, options, zone, rows.anyAtSampling);
    }
    const LineWriter first = WriterFor(layout.first, "", samples, headings);
    const LineWriter second = WriterFor(layout.second, SecondIndent, samples, headings);
    const std::string heading = first.Heading(headings) + second.Heading(headings);
    std::string html =
        "<h2>" + std::string(Words(ReportWord::ResultsHeading, options.language)) + "</h2>\n";
    for (std::size_t at = 0; at < samples.size(); ++at) {
        if (at == 0 || (at >= FirstLinesGroup && (at - FirstLinesGroup) % LinesPerGroup == 0)) {
            html += (at == 0 ? "" : "</pre>\n") + std::string("<pre class=\"lines\">") + heading;
        }
        std::string line = first.Line(TextsOf(samples[at], layout.first));
        line.insert(line.size() - 1, samples[at].Marks());
        html += line + second.Line(TextsOf(samples[at], layout.second));
    }
    if (!samples.empty()) html += "</pre>\n";
    return html + "<p class=\"statement\">" +
           std::string(Words(ReportWord::ItemsTestedStatement, options.language)) + "</p>\n";
}

}  // namespace radon
