#include "calculation/calculation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "calculation/extended.h"
#include "expected_texts.h"
#include "test_support.h"

namespace radon {
namespace {

CalculationTexts StartUpTexts() {
    CalculationTexts texts;
    texts.waterVolume = "100";
    texts.airVolume = "130";
    texts.waterTemperature = "22";
    texts.correction = "1";
    texts.airConcentration = "0";
    texts.conversionFactor = "1";
    texts.waterConcentration = "0";
    return texts;
}

TEST(ConversionFactor, MatchesTheReferenceValuesToTheBit) {
    const struct {
        double temperature, waterVolume, airVolume, factor;
    } rows[] = {
        {22, 100, 130, 1.5414702105716838},
        {0, 100, 130, 1.825},
        {20, 100, 130, 1.5563487624978629},
        {30, 100, 130, 1.4948303180630826},
        {1e6, 100, 130, 1.4},  // e^-50000 underflows to zero silently: k = 0.1
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Hex(ConversionFactor(row.temperature, row.waterVolume, row.airVolume)),
                  Hex(row.factor))
            << "T " << row.temperature << ", Vw " << row.waterVolume << ", Va " << row.airVolume;
    }
}

TEST(ConversionFactor, FailsOnlyForTheThreeFloatingPointFailures) {
    EXPECT_THROW(ConversionFactor(22, 0, 130), EZeroDivide);
    EXPECT_THROW(ConversionFactor(22, 0, 0), EInvalidOp);
    EXPECT_THROW(ConversionFactor(-14300, 100, 130), EOverflow);   // k beyond the double range
    EXPECT_THROW(ConversionFactor(-300000, 100, 130), EOverflow);  // e^x beyond extended
    EXPECT_THROW(ConversionFactor(22, 1e-300, 1e300), EOverflow);  // F beyond the double range
    EXPECT_NO_THROW(ConversionFactor(-14000, 100, 130));
    EXPECT_NO_THROW(ConversionFactor(22, -100, -130));  // no range checks
}

struct CalculateCase {
    const char* name;
    std::function<void(CalculationTexts&)> change;
    const char* conversionFactor;
    const char* waterConcentration;
};

const CalculateCase CalculateCases[] = {
    {"start-up values", [](CalculationTexts&) {}, "1.541", "0.000"},
    {"0 °C and 2000 Bq/m³",
     [](CalculationTexts& t) {
         t.waterTemperature = "0";
         t.airConcentration = "2000";
     },
     "1.825", "3.650"},
    {"20 °C", [](CalculationTexts& t) { t.waterTemperature = "20"; }, "1.556", "0.000"},
    {"30 °C", [](CalculationTexts& t) { t.waterTemperature = "30"; }, "1.495", "0.000"},
    {"correction 2 halves the water concentration",
     [](CalculationTexts& t) {
         t.waterTemperature = "0";
         t.airConcentration = "2000";
         t.correction = "2";
     },
     "1.825", "1.825"},
    {"negative concentration",
     [](CalculationTexts& t) {
         t.waterTemperature = "0";
         t.airConcentration = "-2000";
     },
     "1.825", "-3.650"},
    {"spaces around numbers", [](CalculationTexts& t) { t.airConcentration = "  1000 "; }, "1.541",
     "1.541"},
    {"high temperature leaves k = 0.1", [](CalculationTexts& t) { t.waterTemperature = "1E6"; },
     "1.400", "0.000"},
};

TEST(Calculate, WritesBothResults) {
    for (const auto& row : CalculateCases) {
        CalculationTexts texts = StartUpTexts();
        row.change(texts);
        Calculate(texts, '.');
        EXPECT_EQ(texts.conversionFactor, row.conversionFactor) << row.name;
        EXPECT_EQ(texts.waterConcentration, row.waterConcentration) << row.name;
    }
}

TEST(Calculate, ReadsWithTheGivenSeparator) {
    CalculationTexts texts = StartUpTexts();
    texts.waterVolume = "100,0";
    texts.airConcentration = "2000,5";
    Calculate(texts, ',');
    EXPECT_EQ(texts.conversionFactor, "1,541");
    EXPECT_EQ(texts.waterConcentration, "3,084");
}

TEST(Calculate, RunningTwiceWritesTheSameTexts) {
    CalculationTexts texts = StartUpTexts();
    texts.airConcentration = "1234.5";
    Calculate(texts, '.');
    const CalculationTexts first = texts;
    Calculate(texts, '.');
    EXPECT_EQ(texts.conversionFactor, first.conversionFactor);
    EXPECT_EQ(texts.waterConcentration, first.waterConcentration);
}

template <typename Error>
void ExpectKind(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error&) {
    } catch (const std::exception& other) {
        ADD_FAILURE() << "wrong kind of error: " << other.what();
    }
}

// The first failing step ends the command: results written before it stay,
// later ones keep their previous text.
struct PartialWriteCase {
    const char* name;
    std::function<void(CalculationTexts&)> change;
    void (*expectKind)(const std::exception_ptr&);
    std::string message;
    const char* conversionFactor;  // after the failure; "1" and "0" are the old texts
    const char* waterConcentration;
};

const PartialWriteCase PartialWriteCases[] = {
    {"water volume not a number", [](CalculationTexts& t) { t.waterVolume = "abc"; },
     &ExpectKind<EConvertError>, expected::InvalidNumber("abc"), "1", "0"},
    {"air volume empty", [](CalculationTexts& t) { t.airVolume = ""; }, &ExpectKind<EConvertError>,
     expected::InvalidNumber(""), "1", "0"},
    {"temperature with a tab", [](CalculationTexts& t) { t.waterTemperature = "\t22"; },
     &ExpectKind<EConvertError>, expected::InvalidNumber("\t22"), "1", "0"},
    {"correction with a comma", [](CalculationTexts& t) { t.correction = "1,5"; },
     &ExpectKind<EConvertError>, expected::InvalidNumber("1,5"), "1", "0"},
    {"concentration not a number: the new factor stays",
     [](CalculationTexts& t) { t.airConcentration = "1 000"; }, &ExpectKind<EConvertError>,
     expected::InvalidNumber("1 000"), "1.541", "0"},
    {"water volume zero", [](CalculationTexts& t) { t.waterVolume = "0"; },
     &ExpectKind<EZeroDivide>, expected::ZeroDivide, "1", "0"},
    {"both volumes zero",
     [](CalculationTexts& t) {
         t.waterVolume = "0";
         t.airVolume = "0";
     },
     &ExpectKind<EInvalidOp>, expected::InvalidOp, "1", "0"},
    {"correction zero with a concentration",
     [](CalculationTexts& t) {
         t.correction = "0";
         t.airConcentration = "1000";
     },
     &ExpectKind<EZeroDivide>, expected::ZeroDivide, "1.541", "0"},
    {"correction zero without a concentration", [](CalculationTexts& t) { t.correction = "0"; },
     &ExpectKind<EInvalidOp>, expected::InvalidOp, "1.541", "0"},
    {"temperature far below zero", [](CalculationTexts& t) { t.waterTemperature = "-14300"; },
     &ExpectKind<EOverflow>, expected::Overflow, "1", "0"},
    {"water volume beyond the double range", [](CalculationTexts& t) { t.waterVolume = "1E400"; },
     &ExpectKind<EOverflow>, expected::Overflow, "1", "0"},
    {"concentration overflows the result",
     [](CalculationTexts& t) {
         t.airConcentration = "1E308";
         t.correction = "1E-10";
     },
     &ExpectKind<EOverflow>, expected::Overflow, "1.541", "0"},
};

TEST(Calculate, StopsAtTheFirstFailingStepAndKeepsWhatItWrote) {
    for (const auto& row : PartialWriteCases) {
        CalculationTexts texts = StartUpTexts();
        row.change(texts);
        std::exception_ptr failure;
        std::string message;
        try {
            Calculate(texts, '.');
        } catch (const Exception& error) {
            failure = std::current_exception();
            message = error.what();
        }
        ASSERT_TRUE(failure) << row.name << ": no error";
        row.expectKind(failure);
        EXPECT_EQ(message, row.message) << row.name;
        EXPECT_EQ(texts.conversionFactor, row.conversionFactor) << row.name;
        EXPECT_EQ(texts.waterConcentration, row.waterConcentration) << row.name;
    }
}

TEST(CheckedOperations, ReportLikeTheFloatingPointUnit) {
    const Extended infinity = Extended::Infinity();
    const Extended nan = Extended::QuietNaN();
    const Extended largest = Extended::Max();
    EXPECT_THROW(CheckedDivide(1, 0), EZeroDivide);
    EXPECT_THROW(CheckedDivide(-1, 0), EZeroDivide);
    EXPECT_THROW(CheckedDivide(0, 0), EInvalidOp);
    EXPECT_THROW(CheckedMultiply(0, infinity), EInvalidOp);
    EXPECT_THROW(CheckedAdd(infinity, -infinity), EInvalidOp);
    EXPECT_THROW(CheckedMultiply(largest, 2), EOverflow);
    EXPECT_THROW(CheckedAdd(largest, largest), EOverflow);
    EXPECT_THROW(CheckedExp(20000), EOverflow);
    // Not failures: underflow, inexact results, and values already non-finite.
    EXPECT_TRUE(CheckedMultiply(Extended::MinNormal(), 1e-30).IsZero());
    EXPECT_TRUE(CheckedExp(-20000).IsZero());
    // 1/3 to the nearest extended value: 0.AAAA...AB in binary.
    EXPECT_EQ(Hex(CheckedDivide(1, 3)), Hex(Extended::FromBits(0xAAAAAAAAAAAAAAABULL, 0x3FFD)));
    EXPECT_EQ(CheckedDivide(infinity, 0), infinity);
    EXPECT_EQ(CheckedAdd(infinity, 1), infinity);
    EXPECT_TRUE(CheckedAdd(nan, 1).IsNaN());
}

}  // namespace
}  // namespace radon
