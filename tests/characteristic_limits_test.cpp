// The reading's decision threshold and detection limit (ISO 11929) carried
// through a sheet to its results and its report; without the limit columns
// the results and the report are the ones other tests fix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_test_support.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"

namespace radon {
namespace {

constexpr const char* Header =
    "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
    "displayed_concentration_bq_m3,sampled_at,analysed_at,decision_threshold_bq_m3,"
    "detection_limit_bq_m3";
constexpr const char* Results =
    "conversion_factor,water_concentration_bq_l,decay_factor,"
    "water_concentration_at_sampling_bq_l,standard_uncertainty_bq_l,expanded_uncertainty_bq_l,"
    "water_concentration_at_sampling_pci_l,decision_threshold_bq_l,detection_limit_bq_l,error";

SheetResults Evaluated(const std::string& sheet) {
    SheetOptions options;
    options.keepRows = true;
    return EvaluateSheet(sheet, options, NoConfigurations);
}

// F = 1.541470... for 100 ml, 130 ml, 22 °C: a limit of 50 Bq/m³ in the air
// loop is 0.077 Bq/L in the water, times D = 32 after five half-lives.
TEST(CharacteristicLimits, BecomeTheWatersAsTheReadingDoes) {
    const SheetResults results =
        Evaluated(std::string(Header) +
                  "\n"
                  "now,100,130,1,22,1000,,,50,100\n"
                  "later,100,130,1,22,1000,2026-03-01T08:00Z,2026-03-20T10:49:12Z,50,100\n"
                  "halved,100,130,0.5,22,1000,,,50,\n"
                  "none,100,130,1,22,1000,,,,\n");
    EXPECT_EQ(results.results, std::string(Header) + "," + Results +
                                   "\n"
                                   "now,100,130,1,22,1000,,,50,100,1.541,1.541,,,,,,0.077,0.154,\n"
                                   "later,100,130,1,22,1000,2026-03-01T08:00Z,2026-03-20T10:49:12Z,"
                                   "50,100,1.541,1.541,32.00000,49.327,,,1333.163,2.466,4.933,\n"
                                   "halved,100,130,0.5,22,1000,,,50,,1.541,3.083,,,,,,0.154,,\n"
                                   "none,100,130,1,22,1000,,,,,1.541,1.541,,,,,,,,\n");
    ASSERT_EQ(results.rows.size(), 4U);
    EXPECT_NEAR(*results.rows[1].decisionThreshold, 2.4663523, 1e-6);
    EXPECT_FALSE(results.rows[2].detectionLimit.has_value());
    EXPECT_FALSE(results.rows[3].decisionThreshold.has_value());
    EXPECT_TRUE(results.summary.limitColumns);
}

TEST(CharacteristicLimits, ALimitThatIsNoneFailsItsRowNamingTheColumn) {
    const struct {
        const char *threshold, *limit, *error;
    } cases[] = {
        {"-1", "", "Decision_Threshold_Bq_m3: '-1' liegt unter 0."},
        {"", "viel", "detection_limit_bq_m3: 'viel' ist kein gültiger Gleitkommawert."},
        {"0", "0", ""},  // a limit of zero is one
    };
    for (const auto& row : cases) {
        const SheetResults results = Evaluated(
            "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
            "displayed_concentration_bq_m3,Decision_Threshold_Bq_m3,detection_limit_bq_m3\n"
            "W1,100,130,1,22,1000," +
            std::string(row.threshold) + "," + row.limit + "\n");
        ASSERT_EQ(results.rows.size(), 1U);
        EXPECT_EQ(results.rows[0].error, row.error) << row.threshold << " " << row.limit;
        // A failed row has every result cell, the limits' too, before its error.
        if (*row.error != '\0') {
            EXPECT_NE(results.results.find(",,,,,,,,," + std::string(row.error)),
                      std::string::npos);
        }
    }
}

// A sheet with a column named as a limit result but without the readings'
// limits keeps that column as its own; one with them writes it afresh, so
// evaluating the results again gives the same results.
TEST(CharacteristicLimits, OnlyASheetWithLimitsWritesTheLimitColumns) {
    const std::string carried =
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,detection_limit_bq_l\n"
        "W1,100,130,1,22,1000,7\n";
    const SheetResults without = Evaluated(carried);
    EXPECT_EQ(without.results,
              "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
              "displayed_concentration_bq_m3,detection_limit_bq_l,conversion_factor,"
              "water_concentration_bq_l,decay_factor,water_concentration_at_sampling_bq_l,"
              "standard_uncertainty_bq_l,expanded_uncertainty_bq_l,"
              "water_concentration_at_sampling_pci_l,error\n"
              "W1,100,130,1,22,1000,7,1.541,1.541,,,,,,\n");
    EXPECT_FALSE(without.summary.limitColumns);

    const SheetResults once = Evaluated(std::string(Header) + "\nW1,100,130,1,22,1000,,,50,100\n");
    EXPECT_EQ(Evaluated(once.results).results, once.results);
}

SheetRow Row(const char* name, double concentration, std::optional<double> threshold,
             std::optional<double> limit) {
    SheetRow row;
    row.sample = name;
    row.waterConcentration = "1.000";
    row.withUncertainty = true;
    row.concentration = concentration;
    row.expandedUncertainty = concentration / 10;
    row.picocuriesPerLitre = concentration / 0.037;
    row.decisionThreshold = threshold;
    row.detectionLimit = limit;
    return row;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(CharacteristicLimits, TheReportSaysWhatWasNotDetectedAndWhichLimitFallsShort) {
    SheetSummary summary;
    summary.limitColumns = true;
    const std::vector<SheetRow> rows = {
        Row("below its threshold", 0.5, 0.6, 1.2),
        Row("at its threshold", 0.6, 0.6, 1.2),   // not below: detected
        Row("limit as required", 40, 2.0, 10.0),  // not above: unmarked
        Row("limit too high", 40, 6.0, 12.0),
        Row("no limits given", 40, std::nullopt, std::nullopt),
    };
    const std::string html = SheetReport(summary, rows, ReportOptions{});
    EXPECT_EQ(Count(html, "not detected (&lt; DT)"), 1U);
    EXPECT_EQ(Count(html, ">0.600 ± 0.060</td>"), 1U);
    EXPECT_EQ(Count(html, "<br>above the required detection limit</td>"), 1U);
    EXPECT_NE(html.find(">6.000 / 12.000<br>above"), std::string::npos);
    EXPECT_NE(html.find(">– / –</td>"), std::string::npos);
    EXPECT_NE(html.find("Required detection limit: <strong>10 Bq/L</strong> (Council Directive "
                        "2013/51/Euratom, Annex III)"),
              std::string::npos);

    ReportOptions stricter;
    stricter.requiredDetectionLimit = 1;
    stricter.requiredDetectionLimitText = "1";
    EXPECT_EQ(Count(SheetReport(summary, rows, stricter), "above the required detection limit"),
              4U);  // every limit above 1 Bq/L

    // Without the limit columns nothing of the limits shows, whatever the rows hold.
    const std::string plain = SheetReport(SheetSummary{}, rows, ReportOptions{});
    for (const char* absent : {"not detected", "DT / DL", "detection limit", "ISO 11929"}) {
        EXPECT_EQ(plain.find(absent), std::string::npos) << absent;
    }
}

}  // namespace
}  // namespace radon
