// The measurement around the arithmetic: the empty loop subtracted, a
// result below its decision threshold stated as no detection in every
// front end's texts, and the warnings an evaluated row carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arithmetic/number_text.h"
#include "sheet_test_support.h"
#include "sheets/html_text.h"
#include "sheets/messages.h"
#include "sheets/result_statement.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"
#include "sheets/sheet_session.h"

namespace radon {
namespace {

SheetResults Evaluated(const std::string& sheet) {
    SheetOptions options;
    options.keepRows = true;
    return EvaluateSheet(sheet, options, NoConfigurations);
}

// Whether a cell is within half a unit of its last digit of the reference
// (given with 25 digits): every digit it prints is right.
::testing::AssertionResult WithinHalfALastDigit(const std::string& cell, const char* reference) {
    const std::size_t point = cell.find('.');
    if (cell.empty() || point == std::string::npos || cell.find('E') != std::string::npos) {
        return ::testing::AssertionFailure() << "'" << cell << "' is no fixed-point number";
    }
    Extended unit = 1;
    for (std::size_t digit = point + 1; digit < cell.size(); ++digit) unit = unit / Extended(10);
    const Extended difference = TextToNumber(cell, '.') - TextToNumber(reference, '.');
    const Extended magnitude = difference.IsNegative() ? -difference : difference;
    if (!(magnitude > unit / Extended(2))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << cell << "' against " << reference;
}

// Vw 100 ml, Va 130 ml, 22 °C, c = 1, u(Vw) = 1 ml, one day from sampling
// to analysis (D = 1.19875802...), x* = 50 and x# = 100 Bq/m³, with an
// empty-loop background. The references are mpmath's at 50 digits of the
// model with x = Ca - C0 (F = 0.425 e^(-T/20) + 0.1 + Va/Vw exactly), by
// ISO 11929-1's formulas for the limits, the best estimate and the interval.
constexpr const char* BackgroundHeader =
    "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
    "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,u_water_volume_ml,"
    "background_concentration_bq_m3,u_background_concentration_bq_m3,sampled_at,analysed_at,"
    "decision_threshold_bq_m3,detection_limit_bq_m3\n";

TEST(EmptyLoop, TheNetReadingGivesEveryColumnToItsLastDigit) {
    const struct {
        const char *name, *displayed, *background, *uBackground;
        const char *atSampling, *u, *expanded, *picocuries, *estimate, *uEstimate, *lower, *upper;
    } cases[] = {
        {"net 800", "1000", "200", "20", "1.478279828272893826111506",
         "0.1888563898668641514787964", "0.3777127797337283029575928", "39.95350887224037367868936",
         "1.478279828272897561771713", "0.1888563898668495309750036", "1.108128105883592678469662",
         "1.84843155066220301224648"},
        {"a negative net reading", "100", "200", "20", "-0.1847849785341117282639383",
         "0.04134855474800963231225696", "0.08269710949601926462451391",
         "-4.99418860903004670983617", "0.008498425127377381320511229",
         "0.008191364072443948614740343", "0.0002238260725480273847944567",
         "0.03033564497284446992236367"},
        {"the net reading at its threshold", "250", "200", "20", "0.09239248926705586413196914",
         "0.05916518986028845132881094", "0.1183303797205769026576219",
         "2.497094304515023354918085", "0.09980455474957620756948217",
         "0.05254295191504121961304104", "0.01032657363856209504821596",
         "0.2098907559900910500768533"},
        {"a million Bq/L", "650000000", "200000", "2000", "1200732.790514658010259071",
         "15710.13833724628326095511", "31420.27667449256652191022", "32452237.58147724352051543",
         "1200732.790514658010259071", "15710.13833724628326095511", "1169941.48518151332258003",
         "1231524.095847802697938112"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string uDisplayed = std::string(row.displayed) == "650000000" ? "1 %" : "10 %";
        const SheetResults results =
            Evaluated(std::string(BackgroundHeader) + "W1,100,130,1,22," + row.displayed + "," +
                      uDisplayed + ",1," + row.background + "," + row.uBackground +
                      ",2026-03-02T07:40Z,2026-03-03T07:40Z,50,100\n");
        const std::string& out = results.results;
        ASSERT_EQ(CellOf(out, 1, "error"), "");
        const struct {
            const char *column, *reference;
        } cells[] = {
            {"decay_factor", "1.198758025077764381458739"},
            {"water_concentration_at_sampling_bq_l", row.atSampling},
            {"standard_uncertainty_bq_l", row.u},
            {"expanded_uncertainty_bq_l", row.expanded},
            {"water_concentration_at_sampling_pci_l", row.picocuries},
            {"decision_threshold_bq_l", "0.09239248926705586413196914"},
            {"detection_limit_bq_l", "0.1848205434010756463918307"},
            {"best_estimate_bq_l", row.estimate},
            {"u_best_estimate_bq_l", row.uEstimate},
            {"coverage_lower_bq_l", row.lower},
            {"coverage_upper_bq_l", row.upper},
        };
        for (const auto& cell : cells) {
            EXPECT_TRUE(WithinHalfALastDigit(CellOf(out, 1, cell.column), cell.reference))
                << cell.column;
        }
    }
    // The window's own column stays CALCULATE's, which knows no background.
    const SheetResults net =
        Evaluated(std::string(BackgroundHeader) + "W1,100,130,1,22,1000,10 %,1,200,20,,,50,100\n");
    EXPECT_EQ(CellOf(net.results, 1, "water_concentration_bq_l"), "1.541");
    EXPECT_TRUE(WithinHalfALastDigit(CellOf(net.results, 1, "expanded_uncertainty_bq_l"),
                                     "0.3150938800519963"));  // 2 F/1000 √(100² + 20² + 0.8²·1.3²)
}

// An empty background cell is 0 with no uncertainty: the row's results are
// those of a sheet without the columns, digit for digit.
TEST(EmptyLoop, AnEmptyBackgroundIsNone) {
    const SheetResults with = Evaluated(
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,"
        "background_concentration_bq_m3,u_background_concentration_bq_m3\n"
        "W1,100,130,1,22,1000,10 %,,\nW2,100,130,1,22,1000,10 %,0,\n");
    const SheetResults without = Evaluated(
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3\n"
        "W1,100,130,1,22,1000,10 %\n");
    for (const std::size_t line : {1U, 2U}) {
        for (const char* column : {"water_concentration_bq_l", "standard_uncertainty_bq_l",
                                   "expanded_uncertainty_bq_l"}) {
            EXPECT_EQ(CellOf(with.results, line, column), CellOf(without.results, 1, column))
                << column;
        }
    }
    // A background below zero is a slip, named by its column.
    const SheetResults negative = Evaluated(
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,background_concentration_bq_m3\n"
        "W1,100,130,1,22,1000,-5\n");
    EXPECT_EQ(negative.rows[0].error, "background_concentration_bq_m3: '-5' liegt unter 0.");
}

// A row at or below its decision threshold: its texts in the report and in
// every table (TableRowTexts) read "not detected (< y#)", show no measured
// value and never stand above the level.
TEST(NotDetected, ReadsBelowItsDetectionLimitAndNeverAbove) {
    const std::string sheet = std::string(BackgroundHeader) +
                              "at y*,100,130,1,22,250,10 %,1,200,20,,,50,100\n"
                              "negative,100,130,1,22,100,10 %,1,200,20,,,50,100\n"
                              "no y#,100,130,1,22,250,10 %,100,200,20,,,50,100\n"
                              "detected,100,130,1,22,1000,10 %,1,200,20,,,50,100\n";
    SessionSheet options;
    options.name = "day.csv";
    SheetSession session(options, NoConfigurations);
    session.Feed(sheet);
    session.Finish();
    // y# = 100 * 0.0015414702 / (1 - k² 0.0000711) = 0.15418 Bq/L, 4.167 pCi/L.
    const struct {
        const char *sample, *result, *picocuries, *standing;
        bool detected;
    } expected[] = {
        {"at y*", "not detected (< 0.16)", "not detected (< 4.2)", "below", false},
        {"negative", "not detected (< 0.16)", "not detected (< 4.2)", "below", false},
        {"no y#", "not detected", "not detected", "not distinguishable", false},
        {"detected", "1.23 ± 0.32", "33.3 ± 8.5", "above", true},
    };
    const std::vector<RowTexts> rows = session.TableRows(0.5);
    ReportSettings settings;
    settings.referenceLevel = 0.5;
    settings.referenceLevelText = "0.5";
    const std::string html = session.Report(settings, {"test", "1.0"}, 0);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t at = 0; at < rows.size(); ++at) {
        SCOPED_TRACE(expected[at].sample);
        EXPECT_EQ(rows[at].result, expected[at].result);
        EXPECT_EQ(rows[at].picocuries, expected[at].picocuries);
        EXPECT_EQ(rows[at].standing, expected[at].standing);
        EXPECT_EQ(rows[at].detected, expected[at].detected);
        if (!expected[at].detected) {
            EXPECT_EQ(rows[at].atAnalysis, "");
            EXPECT_EQ(rows[at].uncertainty, "");
        }
        const std::size_t start =
            html.find("<tr class=\"sample\"><td>" + Isolated(rows[at].sample));
        ASSERT_NE(start, std::string::npos);
        const std::string reportRow = html.substr(start, html.find("</tr>", start) - start);
        EXPECT_NE(reportRow.find(">" + Escaped(rows[at].result) + "</td>"), std::string::npos)
            << reportRow;
        if (!expected[at].detected) {
            EXPECT_EQ(reportRow.find("class=\"above\""), std::string::npos) << reportRow;
        }
    }
    // The row without a detection limit says why.
    EXPECT_EQ(session.Rows()[2].warnings, std::vector<std::string>{NoDetectionLimitWarning});
    // Against a level under its detection limit it is not distinguishable.
    EXPECT_EQ(session.TableRows(0.1)[0].standing, "not distinguishable");
    // The chart: a "<" at y# for each row with one, no bar.
    EXPECT_NE(html.find(": not detected (&lt; 0.16) Bq/L, below</title><path"), std::string::npos);
}

TEST(RoundedUpText, NeverStatesALimitBelowItself) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.154171, "0.16"}, {12, "12"},       {1201, "1300"}, {0.1, "0.10"},
                 {9.96, "10"},       {99.1, "100"},    {0.15, "0.15"}, {1e6, "1000000"},
                 {0.0123, "0.013"},  {120.0001, "130"}};
    for (const auto& row : cases) EXPECT_EQ(RoundedUpText(row.value, '.'), row.text) << row.value;
    EXPECT_EQ(RoundedUpText(0.0123, ','), "0,013");
}

// Each warning on its own, a failed row with none, a repeated name on the
// later rows only, and each on the command line's callback with its line.
TEST(RowWarnings, SayWhatTheNumbersMayHide) {
    const std::string sheet =
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,sampled_at,analysed_at\n"
        "W1,100,130,1,22,1000,2026-03-01T08:00Z,2026-03-05T08:00Z\n"     // 96 h: none
        "W2,100,130,1,22,1000,2026-03-01T08:00Z,2026-03-05T08:00:01Z\n"  // past 96 h
        "W3,0.25,130,1,22,1000,,\n"                                      // litres typed
        "W4,100,130,1,40,1000,,\n"                                       // 40 °C: none
        "W5,100,130,1,40.5,1000,,\n"
        " W1 ,100,130,1,22,1000,,\n"                                   // W1 again, after trimming
        "w1,100,130,1,22,1000,,\n"                                     // case kept: another name
        "W5,100,130,1,warm,1000,,\n"                                   // failed: its error says it
        "W5,100,130,1,22,1000,2026-03-01T08:00Z,2026-03-09T08:00Z\n";  // a date typed wrong
    std::vector<std::string> told;
    SheetOptions options;
    options.keepRows = true;
    options.eachWarning = [&](std::size_t line, const std::string& warning) {
        told.push_back(std::to_string(line) + ": " + warning);
    };
    const SheetResults results = EvaluateSheet(sheet, options, NoConfigurations);
    const std::string repeatedW1 = RepeatedSampleWarning("W1");
    const std::string repeatedW5 = RepeatedSampleWarning("W5");
    const std::vector<std::vector<std::string>> expected = {
        {},
        {LongHoldingWarning},
        {SmallWaterVolumeWarning},
        {},
        {WarmWaterWarning},
        {repeatedW1},
        {},
        {},
        {LongHoldingWarning, repeatedW5},
    };
    ASSERT_EQ(results.rows.size(), expected.size());
    for (std::size_t at = 0; at < expected.size(); ++at) {
        EXPECT_EQ(results.rows[at].warnings, expected[at]) << results.rows[at].sample;
    }
    EXPECT_FALSE(results.rows[7].error.empty());
    // The results' column holds them joined, a failed row's none.
    EXPECT_EQ(CellOf(results.results, 9, "warnings"),
              std::string(LongHoldingWarning) + "; " + repeatedW5);
    EXPECT_EQ(CellOf(results.results, 8, "warnings"), "");
    EXPECT_EQ(CellOf(results.results, 1, "warnings"), "");
    EXPECT_EQ(told, (std::vector<std::string>{
                        "3: " + std::string(LongHoldingWarning),
                        "4: " + std::string(SmallWaterVolumeWarning),
                        "6: " + std::string(WarmWaterWarning), "7: " + repeatedW1,
                        "10: " + std::string(LongHoldingWarning), "10: " + repeatedW5}));
    // The table's texts and the report carry them.
    EXPECT_EQ(TableRowTexts(results.rows[8], 100, '.').warnings,
              std::string(LongHoldingWarning) + "; " + repeatedW5);
    const std::string html = SheetReport(results.summary, results.rows, ReportOptions{});
    EXPECT_NE(html.find("<li>Line 10, sample <bdi>W5</bdi>: <span lang=\"de\"><bdi>"),
              std::string::npos);
    EXPECT_NE(html.find("<td><bdi>W2</bdi> <small class=\"warned\">(see warnings)</small></td>"),
              std::string::npos);
}

}  // namespace
}  // namespace radon
