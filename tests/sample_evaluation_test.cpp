/*
 * Checks EvaluateSample through the texts and numbers it returns and the exceptions it throws,
 * without needing MPFR. The tests are table-driven: each row fills a fresh input, runs the
 * evaluation and compares texts, or bit patterns where rounding must not creep in. Inputs come
 * either as texts, through the two InputsOf overloads, or as numbers already read, through
 * ReadingsOf, and both routes must give the same texts. The plain calculation cases come first,
 * then decay and uncertainty, then the inputs that must be refused.
 */
#include "sheets/sample_evaluation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "arithmetic/number_text.h"
#include "calculation_cases.h"
#include "sample_evaluation_cases.h"
#include "test_support.h"

namespace radon {
namespace {

// Sets only the window texts and leaves times, uncertainties and limits at their defaults, so the
// result carries no decay correction. It overloads the InputsOf that takes an EvaluationCase and a
// sampling time.
SampleInputs InputsOf(const CalculationTexts& texts) {
    SampleInputs inputs;
    inputs.texts = texts;
    return inputs;
}

TEST(EvaluateSample, GivesTheWindowsTextsForEveryCalculationCase) {
    for (const CalculateCase& row : CalculateCases) {
        // Starts from new texts for each row because row.change edits them in place; a shared copy
        // would carry one row's edits into the next.
        CalculationTexts texts = StartUpTexts();
        row.change(texts);
        const SampleResult result = EvaluateSample(InputsOf(texts), '.');
        EXPECT_EQ(result.conversionFactor, row.conversionFactor) << row.name;
        EXPECT_EQ(result.waterConcentration, row.waterConcentration) << row.name;
        // With no times given, the decay and uncertainty texts must stay empty rather than show a
        // factor of 1 or an uncertainty of 0.
        EXPECT_FALSE(result.decayCorrected) << row.name;
        EXPECT_EQ(result.atSamplingText, "") << row.name;
        EXPECT_EQ(result.standardUncertaintyText, "") << row.name;
    }
}

TEST(EvaluateSample, FailsWithTheWindowsMessageForEveryFailingCase) {
    for (const PartialWriteCase& row : PartialWriteCases) {
        CalculationTexts texts = StartUpTexts();
        row.change(texts);
        // Keeps the exception itself as well as its message, so that its kind can be checked after
        // the catch block has ended. An exception not derived from Exception is not caught here
        // and fails the test.
        std::exception_ptr failure;
        std::string message;
        try {
            (void)EvaluateSample(InputsOf(texts), '.');
        } catch (const Exception& error) {
            failure = std::current_exception();
            message = error.what();
        }
        // Stops the test here when nothing was thrown, since expectKind would otherwise receive a
        // null exception pointer.
        ASSERT_TRUE(failure) << row.name << ": no error";
        row.expectKind(failure);
        EXPECT_EQ(message, row.message) << row.name;
    }
}

// A case's inputs read into numbers first, as a sheet row reads its cells.
SampleReadings ReadingsOf(const EvaluationCase& row, std::int64_t sampledAt) {
    const auto number = [](const char* text) { return RoundToDouble(TextToNumber(text, '.')); };
    const auto uncertainty = [](const char* text) { return ReadUncertaintyText(text, '.'); };
    SampleReadings readings;
    // Positional: water volume, air volume, water temperature, correction, air concentration.
    readings.readings = {number(row.waterVolume), number(row.airVolume),
                         number(row.waterTemperature), number(row.correction),
                         number(row.airConcentration)};
    readings.sampledAt = sampledAt;
    readings.analysedAt = sampledAt + row.elapsed;
    readings.withUncertainty = true;
    // The order differs from the readings above: air concentration comes first and water volume
    // third. The sixth entry stays empty, as the cases give only five uncertainties.
    readings.uncertainties = {
        uncertainty(row.uAirConcentration), uncertainty(row.uAirVolume),
        uncertainty(row.uWaterVolume),      uncertainty(row.uWaterTemperature),
        uncertainty(row.uCorrection),       {}};
    return readings;
}

TEST(EvaluateSample, WritesTheTextsMpfrConfirmsFromTextsAndFromReadings) {
    for (const EvaluationCase& row : EvaluationCases) {
        // A large sampling time, where the MPFR comparison uses 0, shows that the same texts
        // result from the elapsed seconds alone.
        const SampleResult fromTexts = EvaluateSample(InputsOf(row, 1'700'000'000), '.');
        const SampleResult fromReadings = EvaluateSample(ReadingsOf(row, 1'700'000'000), '.');
        for (const SampleResult* result : {&fromTexts, &fromReadings}) {
            const char* route = result == &fromTexts ? " (texts)" : " (readings)";
            EXPECT_EQ(result->decayFactorText, row.decayFactor) << row.name << route;
            EXPECT_EQ(result->atSamplingText, row.atSampling) << row.name << route;
            EXPECT_EQ(result->standardUncertaintyText, row.standardUncertainty)
                << row.name << route;
            EXPECT_EQ(result->expandedUncertaintyText, row.expandedUncertainty)
                << row.name << route;
            EXPECT_EQ(result->picocuriesText, row.picocuries) << row.name << route;
        }
    }
}

TEST(EvaluateSample, NoTimeElapsedMeansNoDecayAtAll) {
    const SampleResult result = EvaluateSample(InputsOf(EvaluationCases[0], 0), '.');
    // Compares bit patterns, so a factor that merely rounds to 1 in the text would still fail.
    EXPECT_EQ(Hex(result.decayFactor), Hex(Extended{1}));
    // Cs is then the window's Cw to the bit: 1000 Bq/m³ at the start-up set-up.
    EXPECT_EQ(Hex(result.concentration), Hex(Extended{1.5414702105716838}));
}

TEST(EvaluateSample, FiveHalfLivesMultiplyByThirtyTwo) {
    // Works on a copy, as the shared table is const. Only the elapsed time changes, from 0 to
    // 1651752 s = 5 * 330350.4 s, so the row's own expected texts no longer apply and literals are
    // used below.
    EvaluationCase row = EvaluationCases[0];
    row.elapsed = FiveHalfLives;
    const SampleResult result = EvaluateSample(InputsOf(row, 0), '.');
    EXPECT_EQ(result.decayFactorText, "32.00000");
    EXPECT_EQ(result.atSamplingText, "49.327");  // 1.5414702105716838 * 32
}

TEST(EvaluateSample, ARelativeUncertaintyIsThatShareOfTheInputsMagnitude) {
    const struct {
        const char *relative, *absolute;
        const char* airConcentration;
    } rows[] = {
        {"10 %", "100", "1000"},
        {"10%", "100", "1000"},
        {"  2.5 % ", "25", "1000"},
        {"10 %", "100", "-1000"},  // of the magnitude: a negative reading too
        {"0%", "0", "1000"},
        {"", "0", "1000"},
        // Tabs, and the no-break spaces German spreadsheets put before "%".
        {"5 %\t", "50", "1000"},
        {"6\u00A0%", "60", "1000"},
        {"\t6\u202F%\u00A0", "60", "1000"},
    };
    for (const auto& row : rows) {
        SampleInputs relative = InputsOf({"100", "130", "22", "1", row.airConcentration, "", ""});
        relative.withUncertainty = true;
        relative.uAirConcentration = row.relative;
        // Copied after the relative input is filled, so the two differ in the air concentration's
        // uncertainty alone. For 2.5 % of 1000 against 25, both must give the same standard
        // uncertainty to the last bit.
        SampleInputs absolute = relative;
        absolute.uAirConcentration = row.absolute;
        EXPECT_EQ(Hex(EvaluateSample(relative, '.').standardUncertainty),
                  Hex(EvaluateSample(absolute, '.').standardUncertainty))
            << "'" << row.relative << "' against '" << row.absolute << "'";
    }
}

TEST(EvaluateSample, ReadsAndWritesWithTheGivenSeparator) {
    // The comma has to work in the window texts, in the percentage and in the written results;
    // 1,541 times 32 gives 49,327 as with a point.
    SampleInputs inputs = InputsOf({"100,0", "130", "22", "1", "1000,0", "", ""});
    inputs.sampledAt = 0;
    inputs.analysedAt = FiveHalfLives;
    inputs.withUncertainty = true;
    inputs.uAirConcentration = "2,5 %";
    const SampleResult result = EvaluateSample(inputs, ',');
    EXPECT_EQ(result.conversionFactor, "1,541");
    EXPECT_EQ(result.decayFactorText, "32,00000");
    EXPECT_EQ(result.atSamplingText, "49,327");
}

// Each row breaks one rule. The uncertainty rows use equal times, which are accepted, so the
// evaluation gets as far as the uncertainty. Eleven years are about 1050 half-lives, and 2^1050
// exceeds the largest double, just under 2^1024.
TEST(EvaluateSample, RefusesWhatCannotBeEvaluated) {
    const struct {
        const char* name;
        std::int64_t sampledAt, analysedAt;
        const char* uncertainty;
        const char* message;
    } rows[] = {
        {"analysed before it was sampled", 100, 99, "", "Die Analyse liegt vor der Probenahme"},
        {"not a number", 0, 0, "viel", "'viel' ist keine gültige Unsicherheit"},
        {"a bare percent sign", 0, 0, "%", "'%' ist keine gültige Unsicherheit"},
        {"negative", 0, 0, "-1", "'-1' ist keine gültige Unsicherheit"},
        {"negative percentage", 0, 0, "-5 %", "'-5 %' ist keine gültige Unsicherheit"},
        {"a comma with '.' as separator", 0, 0, "1,5", "'1,5' ist keine gültige Unsicherheit"},
        {"decay beyond the double range (11 years)", 0, 11LL * 365 * 86400, "",
         "Gleitkommaüberlauf"},
    };
    for (const auto& row : rows) {
        SampleInputs inputs = InputsOf({"100", "130", "22", "1", "1000", "", ""});
        inputs.sampledAt = row.sampledAt;
        inputs.analysedAt = row.analysedAt;
        inputs.withUncertainty = true;
        inputs.uWaterVolume = row.uncertainty;
        try {
            (void)EvaluateSample(inputs, '.');
            // Records the failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << row.name << ": no error";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()), row.message) << row.name;
        }
    }
}

// The reading's limits: both or neither, 0 <= x* < x#; a sheet row names
// the column before these.
TEST(EvaluateSample, RefusesLimitsThatAreNoPair) {
    // An empty optional means the limit was not given. Equal limits (100, 100) are refused because
    // the detection limit must be strictly greater; -1 with 100 is in order but negative, and gets
    // the same message.
    const struct {
        std::optional<double> threshold, limit;
        const char* message;
    } rows[] = {
        {50, std::nullopt,
         "Es braucht decision_threshold_bq_m3 und detection_limit_bq_m3, oder keines von beiden"},
        {std::nullopt, 100,
         "Es braucht decision_threshold_bq_m3 und detection_limit_bq_m3, oder keines von beiden"},
        {100, 100, "Die Nachweisgrenze liegt nicht über der Erkennungsgrenze"},
        {-1, 100, "Die Nachweisgrenze liegt nicht über der Erkennungsgrenze"},
    };
    for (const auto& row : rows) {
        // No times or uncertainties are set, so the pair is checked even for a plain evaluation.
        SampleInputs inputs = InputsOf({"100", "130", "22", "1", "1000", "", ""});
        inputs.decisionThreshold = row.threshold;
        inputs.detectionLimit = row.limit;
        try {
            (void)EvaluateSample(inputs, '.');
            ADD_FAILURE() << row.message << ": no error";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()), row.message);
        }
    }
}

}  // namespace
}  // namespace radon
