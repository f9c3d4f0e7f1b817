// A long report's results as lines of text: the same as the table says of
// each sample, in columns a fixed-width font aligns, on a short sheet with
// the count the report changes its layout at lowered.
#include "sheets/report_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"

namespace radon {
namespace {

// Three samples: one detected, one not detected, a warm one (a warning)
// with a right-to-left name.
const std::string Sheet =
    "sample,location,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
    "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,sampled_at,analysed_at,"
    "decision_threshold_bq_m3,detection_limit_bq_m3\n"
    "W1,\"Brunnen <Nord>\",100,130,1,22,8000,10 %,2026-03-01T08:00Z,2026-03-02T09:30Z,200,400\n"
    "W2,Süd,100,130,1,12,150,,2026-03-01T08:15Z,2026-03-02T10:00Z,200,400\n"
    "\u05d1\u05d0\u05e8 3,\u05e6\u05e4\u05d5\u05df,100,130,1,45,1000,5 %,2026-03-01T09:00Z,"
    "2026-03-02T11:00Z,200,400\n";

std::string Report(ReportLanguage language, std::size_t linesFrom) {
    SheetOptions sheetOptions;
    sheetOptions.keepRows = true;
    const SheetResults results = EvaluateSheet(Sheet, sheetOptions, nullptr);
    ReportOptions options;
    options.language = language;
    options.linesFrom = linesFrom;
    return SheetReport(results.summary, results.rows, options);
}

std::string Lines(const std::string& html) {
    const std::size_t from = html.find("<pre class=\"lines\">");
    if (from == std::string::npos) return {};
    const std::size_t start = from + std::string("<pre class=\"lines\">").size();
    return html.substr(start, html.find("</pre>", start) - start);
}

// The lines as the test writes them: "[" and "]" for the isolate marks
// round a text from the sheet (U+2068, U+2069), "~" for a no-break space.
std::string Marked(const std::string& lines) {
    std::string text;
    for (const char character : lines) {
        text += character == '['   ? "\u2068"
                : character == ']' ? "\u2069"
                : character == '~' ? "\u00a0"
                                   : std::string(1, character);
    }
    return text;
}

// Every sample's line as the table's row says it: the name and the location
// held apart (a right-to-left name reorders no column), the result with its
// ± U or as not detected, the standing in words, the limits, the warnings'
// mark, the times and the inputs; the headings over them, broken where a
// column is narrower.
TEST(ReportLines, WriteEachSampleAsTheTableDoesInAlignedColumns) {
    const struct {
        ReportLanguage language;
        std::string lines, leftOut;
    } cases[] = {
        {ReportLanguage::English,
         "Sample  Location          Concentration at       Concentration at                pCi/L  "
         "Against 100 Bq/L  DT / DL, Bq/L\n"
         "                           analysis (Bq/L)  sampling ± U (k = 2),\n"
         "                                                             Bq/L\n"
         "    Sampled at        Analysed at       Inputs: Vw, Va (ml), c, T (°C), Ca ± u (Bq/m³)\n"
         "[W1]      [Brunnen &lt;Nord&gt;]              12.332             15.0 ± 3.0             "
         "404 ± 81  below             0.374 / 0.748\n"
         "    2026-03-01 08:00  2026-03-02 09:30  [Vw~100 Va~130 c~1 T~22 Ca~8000~±~10~%]\n"
         "[W2]      [Süd]                                 not detected (&lt; 0.80)  not detected "
         "(&lt; 22)  below             0.397 / 0.794\n"
         "    2026-03-01 08:15  2026-03-02 10:00  [Vw~100 Va~130 c~1 T~12 Ca~150]\n"
         "[באר 3]   [צפון]                         1.445            1.76 ± 0.18           47.5 ± "
         "4.8  below             0.352 / 0.703  (see warnings)\n"
         "    2026-03-01 09:00  2026-03-02 11:00  [Vw~100 Va~130 c~1 T~45 Ca~1000~±~5~%]\n",
         "A chart of 3 samples would fill as many pages as their results: it is left out."},
        {ReportLanguage::German,
         "Probe  Entnahmestelle  Aktivitätskonzentration  Aktivitätskonzentration zur              "
         "        pCi/L  Vergleich mit 100   EG / NG, Bq/L\n"
         "                            zur Analyse (Bq/L)      Probenahme ± U (k = 2),              "
         "               Bq/L\n"
         "                                                                       Bq/L\n"
         "    Probenahme        Analyse           Eingangsgrößen: Vw, Va (ml), c, T (°C), Ca ± u "
         "(Bq/m³)\n"
         "[W1]     [Brunnen &lt;Nord&gt;]                   12.332                   15.0 ± 3.0    "
         "               404 ± 81  darunter            0.374 / 0.748\n"
         "    01.03.2026 08:00  02.03.2026 09:30  [Vw~100 Va~130 c~1 T~22 Ca~8000~±~10~%]\n"
         "[W2]     [Süd]                                      nicht nachgewiesen (&lt; 0.80)  "
         "nicht nachgewiesen (&lt; 22)  darunter            0.397 / 0.794\n"
         "    01.03.2026 08:15  02.03.2026 10:00  [Vw~100 Va~130 c~1 T~12 Ca~150]\n"
         "[באר 3]  [צפון]                              1.445                  1.76 ± 0.18          "
         "       47.5 ± 4.8  darunter            0.352 / 0.703  (siehe Warnungen)\n"
         "    01.03.2026 09:00  02.03.2026 11:00  [Vw~100 Va~130 c~1 T~45 Ca~1000~±~5~%]\n",
         "Ein Diagramm von 3 Proben füllte so viele Seiten wie ihre Ergebnisse: es entfällt."},
    };
    for (const auto& example : cases) {
        const std::string html = Report(example.language, 3);
        EXPECT_EQ(Lines(html), Marked(example.lines));
        EXPECT_NE(html.find(example.leftOut), std::string::npos);
        // No table and no chart: the lines are the results.
        EXPECT_EQ(html.find("<table class=\"results\""), std::string::npos);
        EXPECT_EQ(html.find("<svg"), std::string::npos);
    }
}

// Up to the count the report keeps its table and chart, from it on the
// lines; the rest of the report (its warnings, its draft mark) stays.
TEST(ReportLines, TakeOverAtTheCountTheOptionsSet) {
    const std::string table = Report(ReportLanguage::English, 4);
    EXPECT_NE(table.find("<table class=\"results\">"), std::string::npos);
    EXPECT_NE(table.find("<svg"), std::string::npos);
    EXPECT_EQ(table.find("<pre"), std::string::npos);
    const std::string lines = Report(ReportLanguage::English, 3);
    for (const std::string& html : {table, lines}) {
        EXPECT_NE(html.find("<h2>Warnings</h2>"), std::string::npos);
        EXPECT_NE(html.find("The results relate only to the items tested."), std::string::npos);
    }
    EXPECT_EQ(ReportOptions{}.linesFrom, LongReportSamples);
    // A sheet with nothing evaluated has no lines, whatever the count.
    ReportOptions none;
    none.linesFrom = 0;
    EXPECT_EQ(SheetReport(SheetSummary{}, {}, none).find("<pre"), std::string::npos);
    // A detection limit above the required one is said after the line, as
    // the warnings are.
    SheetOptions sheetOptions;
    sheetOptions.keepRows = true;
    const SheetResults results = EvaluateSheet(Sheet, sheetOptions, nullptr);
    ReportOptions options;
    options.linesFrom = 1;
    options.requiredDetectionLimit = 0.75;
    const std::string strict = Lines(SheetReport(results.summary, results.rows, options));
    EXPECT_NE(strict.find("0.374 / 0.748\n"), std::string::npos) << strict;
    EXPECT_NE(strict.find("0.397 / 0.794  above the required detection limit\n"), std::string::npos)
        << strict;
    EXPECT_NE(strict.find("0.352 / 0.703  (see warnings)\n"), std::string::npos) << strict;
}

// A group of samples a <pre>, each under the headings, so that a printed
// page of them reads on its own; the first a short one, which fits under
// the report's details.
TEST(ReportLines, RepeatTheHeadingsOverEveryGroup) {
    SheetSummary summary;
    std::vector<SheetRow> rows(FirstLinesGroup + LinesPerGroup + 1);
    for (std::size_t at = 0; at < rows.size(); ++at) {
        rows[at].sample = "S" + std::to_string(at);
        rows[at].concentration = 20;
        rows[at].expandedUncertainty = 2;
    }
    ReportOptions options;
    options.linesFrom = 1;
    const std::string html = SheetReport(summary, rows, options);
    std::size_t groups = 0, headings = 0;
    for (std::size_t at = html.find("<pre class=\"lines\">Sample "); at != std::string::npos;
         at = html.find("<pre class=\"lines\">Sample ", at + 1)) {
        ++headings;
    }
    for (std::size_t at = html.find("</pre>"); at != std::string::npos;
         at = html.find("</pre>", at + 1)) {
        ++groups;
    }
    EXPECT_EQ(headings, 3U);
    EXPECT_EQ(groups, 3U);
    const std::size_t last = html.rfind("<pre");
    EXPECT_NE(
        html.find("\u2068S" + std::to_string(FirstLinesGroup + LinesPerGroup) + "\u2069", last),
        std::string::npos);
    EXPECT_EQ(
        html.find("\u2068S" + std::to_string(FirstLinesGroup + LinesPerGroup - 1) + "\u2069", last),
        std::string::npos);
}

TEST(LineWidth, CountsWhatAFixedWidthFontShows) {
    const struct {
        std::string html;
        std::size_t width;
    } cases[] = {
        {"", 0},
        {"W1", 2},
        {"&lt;Nord&gt;", 6},
        {"S\u00fcd", 3},
        {"\u2068\u05d1\u05d0\u05e8\u2069", 3},
        {"\u202e\u202cx\u200f", 1},
        {"e\u0301", 1},
        {"\U0001F600", 1},
        {"Ca\u00a0100\u00a0\u00b1\u00a010\u00a0%", 13},
    };
    for (const auto& example : cases)
        EXPECT_EQ(LineWidth(example.html), example.width) << example.html;
}

}  // namespace
}  // namespace radon
