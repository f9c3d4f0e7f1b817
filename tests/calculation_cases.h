/*
 * Two tables drive the tests of Calculate, one of runs that finish and one of runs that throw. A
 * row's change edits a fresh StartUpTexts, so a field it does not touch keeps its start-up text.
 * The row then gives the two result texts to expect. Failure rows add the message and an
 * ExpectKind instance for the exception's type. The tables are shared and const, so a test applies
 * the change to its own copy of the texts.
 */
#pragma once
// The window's calculation cases: CALCULATE's texts for the start-up fields
// and their variations, and the failures that end it part-way. Shared by
// every test that must give the window's texts and messages unchanged.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

#include "calculation/calculation.h"
#include "expected_texts.h"

namespace radon {

// The result fields start as "1" and "0", while a finished run writes three decimals, such as
// "1.541" and "0.000". So a test can tell an untouched "0" from a written zero.
inline CalculationTexts StartUpTexts() {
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

struct CalculateCase {
    const char* name;
    std::function<void(CalculationTexts&)> change;
    const char* conversionFactor;
    const char* waterConcentration;
};

// With volumes 100 and 130 the factor is 130 / 100 plus a part that falls with temperature: 1.3 +
// 0.525 = 1.825 at 0 °C. The water concentration is 2000 × 1.825 / 1000 = 3.650, and half of that
// with correction 2.
inline const CalculateCase CalculateCases[] = {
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

// An exception derived from Error passes too. The pointer must not be null, since rethrowing a
// null exception_ptr is undefined.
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

// The expected factor shows how far a run got. A bad correction leaves "1", so it is read before
// the factor is written; a bad air concentration leaves "1.541", so it is read afterwards.
inline const PartialWriteCase PartialWriteCases[] = {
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
         // With a concentration of 1000 this divides a nonzero number by zero. The next row keeps
         // concentration 0, so it becomes 0 / 0, an invalid operation.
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
         // Both inputs fit a double, but 1E308 × 1.541 / 1000 / 1E-10 is about 1.5E315, above the
         // limit of about 1.8E308.
         t.airConcentration = "1E308";
         t.correction = "1E-10";
     },
     &ExpectKind<EOverflow>, expected::Overflow, "1.541", "0"},
};

}  // namespace radon
