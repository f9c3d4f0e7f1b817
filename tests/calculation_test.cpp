/*
 * Checks the calculation on three levels: the conversion factor alone, the Calculate command from
 * texts to texts, and the checked arithmetic. Finite numbers are compared through Hex, so that the
 * last bit counts, while Calculate is judged by its rounded texts. Calculate writes into its
 * argument, so each table row starts from new StartUpTexts. The exception's type tells division by
 * zero, invalid operation and overflow apart.
 */
#include "calculation/calculation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "arithmetic/extended.h"
#include "calculation_cases.h"
#include "expected_texts.h"
#include "test_support.h"

namespace radon {
namespace {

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
    // The volumes enter as air over water: 130 / 0 is a division by zero, while 0 / 0 on the next
    // line has no value at all.
    EXPECT_THROW(ConversionFactor(22, 0, 130), EZeroDivide);
    EXPECT_THROW(ConversionFactor(22, 0, 0), EInvalidOp);
    EXPECT_THROW(ConversionFactor(-14300, 100, 130), EOverflow);   // k beyond the double range
    EXPECT_THROW(ConversionFactor(-300000, 100, 130), EOverflow);  // e^x beyond extended
    // 1e300 / 1e-300 is 1e600, which an extended value can still hold, so the failure comes from
    // the narrower double result.
    EXPECT_THROW(ConversionFactor(22, 1e-300, 1e300), EOverflow);  // F beyond the double range
    // The exponent is -T / 20: -14000 gives e^700, about 1e304, which a double holds, but -14300
    // gives e^715, which it does not.
    EXPECT_NO_THROW(ConversionFactor(-14000, 100, 130));
    EXPECT_NO_THROW(ConversionFactor(22, -100, -130));  // no range checks
}

TEST(Calculate, WritesBothResults) {
    for (const auto& row : CalculateCases) {
        CalculationTexts texts = StartUpTexts();
        row.change(texts);
        Calculate(texts, '.');
        EXPECT_EQ(texts.conversionFactor, row.conversionFactor) << row.name;
        EXPECT_EQ(texts.waterConcentration, row.waterConcentration) << row.name;
    }
}

// The separator applies to output as well as input: 2000.5 × 1.54147 / 1000 = 3.0837 is written as
// "3,084".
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
    // The copy must be taken before the second run, which overwrites texts; without it the results
    // would be compared with themselves.
    const CalculationTexts first = texts;
    Calculate(texts, '.');
    EXPECT_EQ(texts.conversionFactor, first.conversionFactor);
    EXPECT_EQ(texts.waterConcentration, first.waterConcentration);
}

TEST(Calculate, StopsAtTheFirstFailingStepAndKeepsWhatItWrote) {
    for (const auto& row : PartialWriteCases) {
        CalculationTexts texts = StartUpTexts();
        row.change(texts);
        std::exception_ptr failure;
        std::string message;
        try {
            Calculate(texts, '.');
        } catch (const Exception& error) {
            // current_exception keeps the thrown type, which the catch by base class hides, so
            // expectKind can still tell the kinds apart.
            failure = std::current_exception();
            message = error.what();
        }
        // This has to stop the test, because expectKind rethrows the pointer and a null one must
        // not reach it.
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
    EXPECT_THROW(CheckedSqrt(-1), EInvalidOp);
    EXPECT_THROW(CheckedSqrt(-infinity), EInvalidOp);
    // Not failures: underflow, inexact results, and values already non-finite.
    EXPECT_TRUE(CheckedMultiply(Extended::MinNormal(), 1e-30).IsZero());
    EXPECT_TRUE(CheckedExp(-20000).IsZero());
    // 1/3 to the nearest extended value: 0.AAAA...AB in binary.
    EXPECT_EQ(Hex(CheckedDivide(1, 3)), Hex(Extended::FromBits(0xAAAAAAAAAAAAAAABULL, 0x3FFD)));
    // An infinite dividend passes through: dividing by zero raises EZeroDivide only for the finite
    // nonzero dividends above.
    EXPECT_EQ(CheckedDivide(infinity, 0), infinity);
    EXPECT_EQ(CheckedAdd(infinity, 1), infinity);
    EXPECT_TRUE(CheckedAdd(nan, 1).IsNaN());
    EXPECT_TRUE(CheckedSqrt(nan).IsNaN());
    // Minus zero equals plus zero as a number, so only the bits show that the root keeps the sign.
    EXPECT_EQ(Hex(CheckedSqrt(-Extended())), Hex(-Extended()));
    EXPECT_EQ(CheckedSqrt(infinity), infinity);
    EXPECT_EQ(Hex(CheckedSqrt(Extended(6.25))), Hex(Extended(2.5)));
}

}  // namespace
}  // namespace radon
