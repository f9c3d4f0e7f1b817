#include "sheets/sample_report.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sheets/html_text.h"

namespace radon {
namespace {

TEST(GumRounded, KeepsTwoDigitsOfUAndTheValueToTheSamePlace) {
    const struct {
        double value, uncertainty;
        char separator;
        const char *roundedValue, *roundedUncertainty;
    } rows[] = {
        {3.0834, 0.6166, '.', "3.08", "0.62"},
        {3.0834, 0.6166, ',', "3,08", "0,62"},
        {1234.5, 87.6, '.', "1235", "88"},    // half-up on the value's digits
        {25431, 1234, '.', "25400", "1200"},  // above the units: tens and hundreds
        {0.5, 0.0996, '.', "0.50", "0.10"},   // U rounds up into a new digit
        {99.96, 9.96, '.', "100", "10"},      // both carry
        {-3.0834, 0.6166, '.', "-3.08", "0.62"},
        {-0.001, 0.6166, '.', "0.00", "0.62"},  // no minus sign on a rounded zero
        {0, 0.0123, '.', "0.000", "0.012"},
        {1.5414702105716838, 0, '.', "1.541", "0"},  // no uncertainty: the window's form
        {49.327, 9.865, '.', "49.3", "9.9"},
        {0.0001234, 0.0000456, '.', "0.000123", "0.000046"},
        // From 10^15 on, the results' form rather than a row of digits.
        {4.155856e28, 8.311712e27, '.', "4.155856E028", "8.311712E027"},
        {5e14, 2e15, ',', "5E014", "2E015"},
        {9.9e14, 1.2e13, '.', "990000000000000", "12000000000000"},  // still fixed below
    };
    for (const auto& row : rows) {
        const RoundedResult rounded = GumRounded(row.value, row.uncertainty, row.separator);
        EXPECT_EQ(rounded.value, row.roundedValue) << row.value << " ± " << row.uncertainty;
        EXPECT_EQ(rounded.uncertainty, row.roundedUncertainty)
            << row.value << " ± " << row.uncertainty;
    }
}

TEST(CompareWithLevel, NeedsTheWholeIntervalOnOneSide) {
    EXPECT_EQ(CompareWithLevel(120, 10, 100), LevelComparison::Above);
    EXPECT_EQ(CompareWithLevel(80, 10, 100), LevelComparison::Below);
    EXPECT_EQ(CompareWithLevel(95, 10, 100), LevelComparison::NotDistinguishable);
    EXPECT_EQ(CompareWithLevel(110, 10, 100), LevelComparison::NotDistinguishable);  // an end
    EXPECT_EQ(CompareWithLevel(100, 0, 100), LevelComparison::NotDistinguishable);
    EXPECT_EQ(CompareWithLevel(100.5, 0, 100), LevelComparison::Above);
}

// A strict reading of the report's markup: every element closed in order
// (void elements and SVG's self-closed ones apart), comments and the style
// sheet skipped; counts the elements by tag and first class.
struct Markup {
    std::map<std::string, int> counts;  // "tag.class" and "tag"
    std::vector<std::string> texts;     // the text of every <li>
    std::string fault;
};

Markup Parse(const std::string& html) {
    Markup markup;
    std::vector<std::string> open;
    const auto attribute = [](std::string_view tag, std::string_view name) -> std::string {
        const std::size_t at = tag.find(" " + std::string(name) + "=\"");
        if (at == std::string_view::npos) return {};
        const std::size_t start = at + name.size() + 3;
        return std::string(tag.substr(start, tag.find('"', start) - start));
    };
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at)) {
        if (html.compare(at, 4, "<!--") == 0) {
            at = html.find("-->", at);
            continue;
        }
        const std::size_t end = html.find('>', at);
        if (end == std::string::npos) {
            markup.fault = "an unclosed tag";
            break;
        }
        const std::string tag = html.substr(at + 1, end - at - 1);
        at = end + 1;
        if (tag.starts_with("!")) continue;
        if (tag.starts_with("/")) {
            if (open.empty() || open.back() != tag.substr(1)) {
                markup.fault =
                    "</" + tag.substr(1) + "> closes " + (open.empty() ? "nothing" : open.back());
                break;
            }
            open.pop_back();
            continue;
        }
        const std::string name = tag.substr(0, tag.find_first_of(" /"));
        const std::string cls = attribute(tag, "class");
        ++markup.counts[name];
        if (!cls.empty()) ++markup.counts[name + "." + cls.substr(0, cls.find(' '))];
        if (name == "li") markup.texts.push_back(html.substr(at, html.find("</li>", at) - at));
        if (tag.ends_with("/") || name == "meta" || name == "br") continue;
        open.push_back(name);
        if (name == "style") at = html.find("</style>", at);
    }
    if (markup.fault.empty() && !open.empty()) markup.fault = "<" + open.back() + "> never closed";
    return markup;
}

SheetRow Sample(std::string name, double concentration, double uncertainty) {
    SheetRow row;
    row.sample = std::move(name);
    row.sampledAt = "2026-03-01T08:00Z";
    row.analysedAt = "2026-03-02T08:00Z";
    row.waterConcentration = "1.000";
    row.decayCorrected = true;
    row.withUncertainty = true;
    row.concentration = concentration;
    row.expandedUncertainty = uncertainty;
    row.picocuriesPerLitre = concentration / 0.037;
    return row;
}

TEST(SheetReport, HasOneTableRowAndOneChartMarkPerSampleAndListsTheFailures) {
    SheetSummary summary;
    summary.uncertainInputs = {"u_displayed_concentration_bq_m3"};
    ReportOptions options;
    options.sheetName = "Brunnen <Nord> & \"Süd\".csv";
    options.madeAt = "2026-03-02 10:00:00 +01:00";
    options.programVersion = "1.0.0";
    for (const std::size_t count : {1U, 20U, 200U}) {
        std::vector<SheetRow> rows;
        for (std::size_t i = 0; i < count; ++i) {
            rows.push_back(Sample("W" + std::to_string(i), 20.0 * static_cast<double>(i % 9), 12));
        }
        SheetRow failed;
        failed.line = 7;
        failed.sample = "<b>kaputt</b>";
        failed.error = "'abc' ist kein gültiger Gleitkommawert.";
        rows.push_back(failed);

        const std::string html = SheetReport(summary, rows, options);
        Markup markup = Parse(html);
        EXPECT_EQ(markup.fault, "") << count << " samples";
        EXPECT_EQ(markup.counts["tr.sample"], static_cast<int>(count));
        EXPECT_EQ(markup.counts["g.mark"], static_cast<int>(count));
        // Panels of at most 50 samples, so a long sheet prints page by page.
        EXPECT_EQ(markup.counts["svg"], static_cast<int>((count + 49) / 50));
        EXPECT_EQ(markup.counts["line.level"], markup.counts["svg"]);
        ASSERT_EQ(markup.texts.size(), 1U);
        EXPECT_EQ(markup.texts[0],
                  "Line 7, sample <bdi>&lt;b&gt;kaputt&lt;/b&gt;</bdi>: <bdi>'abc' ist kein "
                  "gültiger Gleitkommawert.</bdi>");
        // Self-contained: nothing to run and nothing to fetch.
        for (const char* outside :
             {"<script", "src=", "href=", "url(", "http:", "https:", "@import"}) {
            EXPECT_EQ(html.find(outside), std::string::npos) << outside;
        }
        EXPECT_NE(html.find("Brunnen &lt;Nord&gt; &amp; &quot;Süd&quot;.csv"), std::string::npos);
    }
}

TEST(SheetReport, StandsEachSampleAgainstTheReferenceLevel) {
    SheetSummary summary;
    ReportOptions options;
    options.referenceLevel = 300 * 0.037;
    options.referenceLevelText = "11.1";
    const std::string html = SheetReport(
        summary, {Sample("hoch", 20, 2), Sample("nah", 11, 1), Sample("tief", 5, 1)}, options);
    EXPECT_NE(html.find("<td><bdi>hoch</bdi></td>"), std::string::npos);
    EXPECT_NE(html.find(">20.0 ± 2.0</td>"), std::string::npos);
    Markup markup = Parse(html);
    EXPECT_EQ(markup.counts["td.above"], 1);
    EXPECT_EQ(markup.counts["td.unclear"], 1);
    EXPECT_EQ(markup.counts["td.below"], 1);
    EXPECT_NE(html.find("Reference level: <strong>11.1 Bq/L</strong>"), std::string::npos);
}

// A direction control in a sample's name reaches no further than the name:
// the table isolates each cell from the sheet, the chart each label, and
// the override the name leaves open is closed inside the isolation.
TEST(SheetReport, ShowsEachTextFromTheSheetAsTyped) {
    const std::string name = "\u202Eevil";
    const std::string html = SheetReport(SheetSummary{}, {Sample(name, 20, 2)}, ReportOptions{});
    EXPECT_NE(html.find("<td><bdi>" + name + "\u202C</bdi></td>"), std::string::npos);
    EXPECT_NE(html.find(">\u2068" + name + "\u202C\u2069</text>"), std::string::npos);
    EXPECT_EQ(Parse(html).fault, "");
}

// Direction controls balanced within a text, so that none can end the
// isolation round it or reach past it. (LRE, RLE, PDF, LRO, RLO are U+202A
// to U+202E; LRI, RLI, FSI, PDI U+2066 to U+2069.)
TEST(BalancedDirections, ClosesWhatATextOpensAndDropsWhatItCannotClose) {
    const struct {
        const char* name;
        std::string text, balanced;
    } rows[] = {
        {"plain text", "W-07 Brunnen", "W-07 Brunnen"},
        {"an isolate's end with no start, then an override", "W-07\u2069\u202E",
         "W-07\u202E\u202C"},
        {"an embedding's end with no start", "a\u202Cb", "ab"},
        {"an override left open", "\u202Eevil", "\u202Eevil\u202C"},
        {"an isolate left open", "\u2067abc", "\u2067abc\u2069"},
        {"pairs kept as they are", "\u202Bx\u202C \u2066y\u2069", "\u202Bx\u202C \u2066y\u2069"},
        {"an isolate's end closes the embeddings inside it first", "\u2067a\u202Bb\u2069c",
         "\u2067a\u202Bb\u202C\u2069c"},
        {"an embedding's end inside an isolate cannot close one outside it",
         "\u202Ba\u2068b\u202Cc\u2069", "\u202Ba\u2068bc\u2069\u202C"},
        {"everything open closed, innermost first", "\u202D\u2068\u202A",
         "\u202D\u2068\u202A\u202C\u2069\u202C"},
        {"other characters of the same blocks untouched", "\u2014\u2070\u203A",
         "\u2014\u2070\u203A"},
        {"a control cut short at the end", "a\xE2\x80", "a\xE2\x80"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(BalancedDirections(row.text), row.balanced) << row.name;
    }
    EXPECT_EQ(Isolated("W\u2069\u202E", false), "\u2068W\u202E\u202C\u2069");
    EXPECT_EQ(Isolated("a<\u2069"), "<bdi>a&lt;</bdi>");
}

// A text in the report's style sheet stays one string, whatever it holds:
// neither a quote nor a line break ends it, nor does it end the <style>.
// (The expected escapes as CSS reads them: a backslash before the
// character, or its code point in hex ended by a space.)
TEST(CssString, KeepsAnyTextOneStringInsideTheStyleElement) {
    const struct {
        const char* name;
        std::string text, css;
    } rows[] = {
        {"a heading", "Against 11,1 Bq/L", "\"Against 11,1 Bq/L\""},
        {"letters beyond ASCII as they are", "T (°C), Ca ± u (Bq/m³)",
         "\"T (°C), Ca ± u (Bq/m³)\""},
        {"a quote and a backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"the end of the style element", "</style><p>", "\"\\3c /style>\\3c p>\""},
        {"a line break and a tab", "a\nb\tc", "\"a\\0a b\\09 c\""},
        {"nothing", "", "\"\""},
    };
    for (const auto& row : rows) EXPECT_EQ(CssString(row.text), row.css) << row.name;
}

// The words a reader meets: the concentration at analysis under its own
// name, and the maker each front end names.
TEST(SheetReport, NamesItsColumnsAndItsMakerInPlainWords) {
    ReportOptions options;
    options.maker = "the Sample sheets page";
    options.programVersion = "1.2.3";
    options.madeAt = "2026-03-02 10:00:00 +01:00";
    const std::string html = SheetReport(SheetSummary{}, {Sample("W1", 20, 2)}, options);
    EXPECT_NE(html.find("<th>Concentration at analysis (Bq/L)</th>"), std::string::npos);
    EXPECT_EQ(html.find("Window"), std::string::npos);
    EXPECT_NE(html.find("Made: 2026-03-02 10:00:00 +01:00 by the Sample sheets page 1.2.3</div>"),
              std::string::npos);
    EXPECT_EQ(html.find("radon-in-water-cli"), std::string::npos);
}

TEST(ReadReferenceLevel, TakesANumberAboveZeroOnly) {
    EXPECT_EQ(ReadReferenceLevel("100", '.'), 100);
    EXPECT_EQ(ReadReferenceLevel(" 11,1", ','), 11.1);
    for (const char* text : {"0", "-5", "-0"}) {
        try {
            (void)ReadReferenceLevel(text, '.');
            ADD_FAILURE() << text << " was read";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + std::string(text) + "' ist kein Referenzwert über 0 Bq/L");
        }
    }
    EXPECT_THROW((void)ReadReferenceLevel("hoch", '.'), EConvertError);
    EXPECT_THROW((void)ReadReferenceLevel("11.1", ','), EConvertError);
    EXPECT_THROW((void)ReadReferenceLevel("1e309", '.'), EOverflow);
}

// Every finite value gives a finite chart: what the scale cannot hold is
// drawn at its edge, and the report is made at once (a scale that rounded
// up to infinity once looped on its ticks forever).
TEST(SheetReport, DrawsEveryFiniteValueWithinTheChart) {
    const struct {
        const char* name;
        double level;
        std::vector<SheetRow> rows;
    } cases[] = {
        {"a reading of 1e308", 100, {Sample("huge", 1e308, 0), Sample("plain", 50, 5)}},
        {"a level of 1.6e308", 1.6e308, {Sample("plain", 50, 5)}},
        {"an uncertainty that overflows the bar", 100, {Sample("wide", 1e308, 1.7e308)}},
        {"a huge negative reading", 100, {Sample("low", -1e308, 0)}},
        {"a tiny level and zeros", 1e-300, {Sample("zero", 0, 0), Sample("zero", 0, 0)}},
        {"one value", 100, {Sample("one", 100, 0)}},
    };
    for (const auto& row : cases) {
        ReportOptions options;
        options.referenceLevel = row.level;
        const std::string html = SheetReport(SheetSummary{}, row.rows, options);
        EXPECT_EQ(Parse(html).fault, "") << row.name;
        std::size_t ticks = 0;
        for (std::size_t at = html.find(" x1=\""); at != std::string::npos;
             at = html.find(" x1=\"", at + 1)) {
            const int x = std::stoi(html.substr(at + 5));
            EXPECT_GE(x, 180) << row.name;
            EXPECT_LE(x, 700) << row.name;
            ++ticks;
        }
        EXPECT_GT(ticks, 0U) << row.name;
        // Each mark's shape starts at its centre's x.
        for (std::size_t at = html.find(" d=\"M"); at != std::string::npos;
             at = html.find(" d=\"M", at + 1)) {
            const int x = std::stoi(html.substr(at + 5));
            EXPECT_GE(x, 180) << row.name;
            EXPECT_LE(x, 700) << row.name;
        }
    }
}

// The reference level's label stays within the chart wherever the level
// stands on the scale, on a line of its own below the unit's: drawn from
// its line towards the middle near either end, centred on it elsewhere.
TEST(SheetReport, TheLevelsLabelStaysWithinTheChart) {
    const struct {
        double level;
        const char* side;  // the label's class beside "level-label"
    } cases[] = {{100, " at-end"}, {1, " at-start"}, {45, ""}};
    for (const auto& row : cases) {
        ReportOptions options;
        options.referenceLevel = row.level;
        options.referenceLevelText = std::to_string(static_cast<int>(row.level));
        const std::string html =
            SheetReport(SheetSummary{}, {Sample("W1", 2, 0.5), Sample("W2", 99, 1)}, options);
        const std::string label = "<text class=\"level-label" + std::string(row.side) + "\" x=\"";
        const std::size_t at = html.find(label);
        ASSERT_NE(at, std::string::npos) << row.level;
        const int x = std::stoi(html.substr(at + label.size()));
        // About six units a character at its 10px: " Bq/L" and the level.
        const int width = 6 * static_cast<int>(options.referenceLevelText.size() + 5);
        const int left = *row.side == '\0' ? x - width / 2 : row.side[4] == 'e' ? x - width : x;
        EXPECT_GE(left, 0) << row.level;
        EXPECT_LE(left + width, 720) << row.level;
        const std::size_t y = html.find(" y=\"", at) + 4;
        const std::size_t unit = html.find("<text class=\"unit\"");
        EXPECT_NE(std::stoi(html.substr(y)), std::stoi(html.substr(html.find(" y=\"", unit) + 4)))
            << row.level;
    }
}

// The tick labels of a chart by their x, in order.
std::map<std::string, int> TickPositions(const std::string& html) {
    std::map<std::string, int> ticks;
    const std::string start = "<text class=\"tick\" x=\"";
    for (std::size_t at = html.find(start); at != std::string::npos;
         at = html.find(start, at + 1)) {
        const int x = std::stoi(html.substr(at + start.size()));
        const std::size_t label = html.find('>', at) + 1;
        ticks[html.substr(label, html.find('<', label) - label)] = x;
    }
    return ticks;
}

// One sample a thousand times the others' would put them on the zero line
// of a linear scale: beyond two decades the scale is logarithmic, says so,
// and keeps every position on it.
TEST(SheetReport, ChartGoesLogarithmicBeyondTwoDecades) {
    const struct {
        const char* name;
        std::vector<SheetRow> rows;
        bool logarithmic;
    } cases[] = {
        {"one sample at 5110", {Sample("a", 2, 0.5), Sample("b", 5110, 300)}, true},
        {"a tenth of the level", {Sample("a", 0.05, 0.01), Sample("b", 40, 4)}, true},
        {"two decades exactly", {Sample("a", 1, 0.1), Sample("b", 100, 10)}, false},
        {"within a decade", {Sample("a", 20, 2), Sample("b", 80, 8)}, false},
        {"zeros and negatives",
         {Sample("a", 0, 1), Sample("b", -50, 5), Sample("c", 90, 9)},
         false},
    };
    for (const auto& row : cases) {
        const std::string html = SheetReport(SheetSummary{}, row.rows, ReportOptions{});
        EXPECT_EQ(Parse(html).fault, "") << row.name;
        EXPECT_EQ(html.find(">Bq/L, logarithmic</text>") != std::string::npos, row.logarithmic)
            << row.name;
        EXPECT_EQ(html.find("logarithmic scale: the values span more than two decades") !=
                      std::string::npos,
                  row.logarithmic)
            << row.name;
    }

    const std::string html = SheetReport(
        SheetSummary{}, {Sample("a", 2, 0.5), Sample("b", 5110, 300), Sample("zero", 0, 1)},
        ReportOptions{});
    std::map<std::string, int> ticks = TickPositions(html);
    // Decades, evenly spaced, from the one below the least value to the one above the most.
    ASSERT_EQ(ticks.size(), 5U) << html;
    EXPECT_EQ(ticks["1"], 180);
    EXPECT_EQ(ticks["10000"], 700);
    EXPECT_EQ(ticks["100"] - ticks["10"], ticks["1000"] - ticks["100"]);
    // Each decade written with its own places.
    EXPECT_EQ(TickPositions(SheetReport(SheetSummary{}, {Sample("a", 0.05, 0.01)}, ReportOptions{}))
                  .count("0.01"),
              1U);
    // The level's line on its decade; zero at the left edge.
    EXPECT_NE(html.find("<line class=\"level\" x1=\"" + std::to_string(ticks["100"]) + "\""),
              std::string::npos);
    EXPECT_NE(html.find(" d=\"M180 "), std::string::npos);
}

}  // namespace
}  // namespace radon
