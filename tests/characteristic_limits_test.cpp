// The reading's decision threshold and detection limit (ISO 11929) carried
// through a sheet to its results and its report; without the limit columns
// the results and the report are the ones other tests fix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_test_support.h"
#include "sheets/messages.h"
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
    "water_concentration_at_sampling_pci_l,decision_threshold_bq_l,detection_limit_bq_l,"
    "best_estimate_bq_l,u_best_estimate_bq_l,coverage_lower_bq_l,coverage_upper_bq_l,warnings,"
    "error";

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
                  "halved,100,130,0.5,22,1000,,,50,100\n"
                  "none,100,130,1,22,1000,,,,\n");
    EXPECT_EQ(results.results, std::string(Header) + "," + Results +
                                   "\n"
                                   "now,100,130,1,22,1000,,,50,100,1.541,1.541,,,,,,0.077,0.154,"
                                   "1.541,0.000,1.541,1.541,,\n"
                                   "later,100,130,1,22,1000,2026-03-01T08:00Z,2026-03-20T10:49:12Z,"
                                   "50,100,1.541,1.541,32.00000,49.327,,,1333.163,2.466,4.933,"
                                   "49.327,0.000,49.327,49.327," +
                                   std::string(LongHoldingWarning) +
                                   ",\n"
                                   "halved,100,130,0.5,22,1000,,,50,100,1.541,3.083,,,,,,0.154,"
                                   "0.308,3.083,0.000,3.083,3.083,,\n"
                                   "none,100,130,1,22,1000,,,,,1.541,1.541,,,,,,,,1.541,0.000,"
                                   "1.541,1.541,,\n");
    ASSERT_EQ(results.rows.size(), 4U);
    EXPECT_NEAR(*results.rows[1].decisionThreshold, 2.4663523, 1e-6);
    EXPECT_FALSE(results.rows[3].decisionThreshold.has_value());
    EXPECT_TRUE(results.summary.limitColumns);
}

// The conversion's own uncertainty widens the water's detection limit:
// y# = w x# / (1 - k² u_rel²(w)), w = F D / (1000 c), u_rel²(w) = u_rel²(F) +
// u_rel²(c). The expectations are a 50-digit evaluation (mpmath) of that
// formula with F = 0.425 e^(-T/20) + 0.1 + Va/Vw and k = √2 erf⁻¹(0.9).
TEST(CharacteristicLimits, TheConversionsUncertaintyWidensTheDetectionLimit) {
    const struct {
        const char* row;
        const char *threshold, *limit;
    } cases[] = {
        // u_rel(w) = 10 %: 2.8 % above w x# = 0.154147; 20 %: 12 %.
        {"W1,100,130,1,22,1000,,,,,10 %,50,100", "0.077", "0.158"},
        {"W2,100,130,1,22,1000,,,,,20 %,50,100", "0.077", "0.173"},
        // k u_rel(w) = 0.99991 and 1.00007: just a limit, and none.
        {"W3,100,130,1,22,1000,,,,,60.79 %,50,100", "0.077", "824.529"},
        {"W4,100,130,1,22,1000,,,,,60.80 %,50,100", "0.077", ""},
        // Every input uncertain: u_rel(F) from Va, Vw and T, u_rel(c) 1.5 %.
        {"W5,250,640,0.987,12.5,1000,2,15,0.5,50,1.5 %,35.7,71.3", "0.104", "0.209"},
        // The uncertainty of the reading itself does not enter.
        {"W6,100,130,1,22,1000,,,,1000,,50,100", "0.077", "0.154"},
    };
    for (const auto& row : cases) {
        const SheetResults results = Evaluated(
            "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
            "displayed_concentration_bq_m3,u_water_volume_ml,u_air_volume_ml,"
            "u_water_temperature_c,u_displayed_concentration_bq_m3,u_correction,"
            "decision_threshold_bq_m3,detection_limit_bq_m3\n" +
            std::string(row.row) + "\n");
        EXPECT_EQ(CellOf(results.results, 1, "error"), "") << row.row;
        EXPECT_EQ(CellOf(results.results, 1, "decision_threshold_bq_l"), row.threshold) << row.row;
        EXPECT_EQ(CellOf(results.results, 1, "detection_limit_bq_l"), row.limit) << row.row;
        ASSERT_EQ(results.rows.size(), 1U);
        EXPECT_EQ(results.rows[0].detectionLimit.has_value(), *row.limit != '\0') << row.row;
    }
}

// The best estimate ŷ, u(ŷ) and the coverage interval (γ = 0.05) of each
// result y ± u in a sheet with the limit columns, a result near or below
// zero included. The expectations are mpmath's at 80 digits, by ISO
// 11929-1's formulas, from the exact model (F = 0.425 e^(-T/20) + 0.1 +
// Va/Vw), written as the program writes a concentration.
TEST(CharacteristicLimits, TheBestEstimateAndItsIntervalStayAboveZero) {
    const struct {
        const char *row, *estimate, *uncertainty, *lower, *upper;
    } cases[] = {
        // y/u = 10: ŷ = y, the interval y ± 1.96 u.
        {"W1,1000,10 %", "1.541", "0.154", "1.239", "1.844"},
        // A negative net reading, y = -0.308 ± 0.231.
        {"W2,-200,150", "0.107", "0.094", "0.003", "0.348"},
        // y exactly at y* = 0.077, and y = 0.
        {"W3,50,30", "0.082", "0.042", "0.009", "0.169"},
        {"W4,0,30", "0.037", "0.028", "0.001", "0.104"},
        // 10⁶ Bq/L.
        {"W5,650000000,1 %", "1001955.637", "10019.556", "982317.667", "1021593.606"},
    };
    for (const auto& row : cases) {
        const SheetResults results = Evaluated(
            "sample,displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,"
            "water_volume_ml,air_volume_ml,correction,water_temperature_c,"
            "decision_threshold_bq_m3,detection_limit_bq_m3\n" +
            std::string(row.row) + ",100,130,1,22,50,100\n");
        EXPECT_EQ(CellOf(results.results, 1, "error"), "") << row.row;
        EXPECT_EQ(CellOf(results.results, 1, "best_estimate_bq_l"), row.estimate) << row.row;
        EXPECT_EQ(CellOf(results.results, 1, "u_best_estimate_bq_l"), row.uncertainty) << row.row;
        EXPECT_EQ(CellOf(results.results, 1, "coverage_lower_bq_l"), row.lower) << row.row;
        EXPECT_EQ(CellOf(results.results, 1, "coverage_upper_bq_l"), row.upper) << row.row;
    }
    // A result 100 standard uncertainties below zero is a slip, not a reading.
    const SheetResults far = Evaluated(
        "sample,displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,water_volume_ml,"
        "air_volume_ml,correction,water_temperature_c,decision_threshold_bq_m3,"
        "detection_limit_bq_m3\nW6,-1000,9,100,130,1,22,50,100\n");
    ASSERT_EQ(far.rows.size(), 1U);
    EXPECT_EQ(far.rows[0].error, "Das Ergebnis liegt mehr als 100 Standardunsicherheiten unter 0.");
}

TEST(CharacteristicLimits, ALimitThatIsNoneFailsItsRowNamingTheColumn) {
    const struct {
        const char *threshold, *limit, *error;
    } cases[] = {
        {"-1", "", "Decision_Threshold_Bq_m3: '-1' liegt unter 0."},
        {"", "viel", "detection_limit_bq_m3: 'viel' ist kein gültiger Gleitkommawert."},
        {"0", "0.5", ""},  // a threshold of zero is one
        // Both or neither, the detection limit above the threshold.
        {"50", "",
         "detection_limit_bq_m3: leer, aber die andere Grenze ist angegeben; es braucht "
         "beide oder keine."},
        {"", "100",
         "Decision_Threshold_Bq_m3: leer, aber die andere Grenze ist angegeben; es "
         "braucht beide oder keine."},
        {"0", "0", "detection_limit_bq_m3: '0' liegt nicht über der Erkennungsgrenze von 0."},
        {"100", "50", "detection_limit_bq_m3: '50' liegt nicht über der Erkennungsgrenze von 100."},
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
            const std::string error(row.error);
            const std::string cell =
                error.find(',') == std::string::npos ? error : "\"" + error + "\"";
            EXPECT_NE(results.results.find(",,,,,,,,," + cell), std::string::npos) << cell;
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
              "water_concentration_at_sampling_pci_l,warnings,error\n"
              "W1,100,130,1,22,1000,7,1.541,1.541,,,,,,,\n");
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
    row.detected = !threshold || concentration > *threshold;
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
        Row("at its threshold", 0.6, 0.6, 1.2),   // y = y*: no detection either
        Row("limit as required", 40, 2.0, 10.0),  // not above: unmarked
        Row("limit too high", 40, 6.0, 12.0),
        Row("no limits given", 40, std::nullopt, std::nullopt),
    };
    const std::string html = SheetReport(summary, rows, ReportOptions{});
    // y# = 1.2 Bq/L, 32.43 pCi/L rounded up; no measured value in either row.
    EXPECT_EQ(Count(html, ">not detected (&lt; 1.2)</td>"), 2U);
    EXPECT_EQ(Count(html, ">not detected (&lt; 33)</td>"), 2U);
    EXPECT_EQ(Count(html, "0.600 ±"), 0U);
    EXPECT_EQ(Count(html, "0.500"), 0U);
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
    // (A sheet without them evaluates every row as a detection.)
    std::vector<SheetRow> detected = rows;
    for (SheetRow& row : detected) row.detected = true;
    const std::string plain = SheetReport(SheetSummary{}, detected, ReportOptions{});
    for (const char* absent : {"not detected", "DT / DL", "detection limit", "ISO 11929"}) {
        EXPECT_EQ(plain.find(absent), std::string::npos) << absent;
    }
}

}  // namespace
}  // namespace radon
