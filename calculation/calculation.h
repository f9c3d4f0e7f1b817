#pragma once

#include <string>
#include <string_view>

#include "arithmetic/errors.h"
#include "arithmetic/extended.h"

namespace radon {

// How the window writes its two results, as NumberToText's significant digits
// and decimals; every other text of a concentration (the sample evaluation,
// the report) is written the same way, so that the same value reads the same.
inline constexpr int FactorPrecision = 5;
inline constexpr int FactorDecimals = 3;
inline constexpr int ConcentrationPrecision = 7;
inline constexpr int ConcentrationDecimals = 3;

// The conversion factor F from the air concentration the monitor shows after
// equilibrium to the concentration the water sample held before:
//   k = 0.425 * e^(-T / 20) + 0.1     (distribution coefficient, rounded to double)
//   F = (Vw * k + Va) / Vw            (rounded to double)
// with T in °C and the volumes in ml; intermediates in extended precision.
//   ConversionFactor(22, 100, 130) -> 1.5414702105716838
//   ConversionFactor(0, 100, 130)  -> 1.825
// Throws EZeroDivide for Vw = 0 with Va != 0, EInvalidOp for Vw = Va = 0, and
// EOverflow when k or F leaves the double range (T below about -14 200 °C).
// Arguments are not range-checked: negative values compute like any other.
double ConversionFactor(double waterTemperature, double waterVolume, double airVolume);

// e^(-T/20), the temperature's share of k, as ConversionFactor computes it:
// work that goes on from T (its sensitivity) takes this very value.
//   TemperatureDecline(0) -> 1
// Throws EOverflow when it leaves the extended range (T below about -227 000 °C).
Extended TemperatureDecline(double waterTemperature);
// ConversionFactor from a TemperatureDecline already computed for T: the
// same bits, the same failures after it.
double ConversionFactorFromDecline(Extended decline, double waterVolume, double airVolume);

// The texts of the window's fields that one calculation reads and writes.
struct CalculationTexts {
    std::string waterVolume, airVolume, waterTemperature, correction, airConcentration;  // read
    std::string conversionFactor, waterConcentration;                                    // written
};

// The five texts one calculation reads, as views of texts held elsewhere (a
// sheet's cells, read where they lie).
struct CalculationInputs {
    std::string_view waterVolume, airVolume, waterTemperature, correction, airConcentration;
};

// The five numbers those texts read as, read already (a sheet row reads each
// cell once, to name the column of one that is no number).
struct CalculationReadings {
    double waterVolume = 0, airVolume = 0, waterTemperature = 0, correction = 0,
           airConcentration = 0;
};

// The numbers one calculation read from the fields and the two it wrote, as
// the doubles the texts were made from, and TemperatureDecline of T.
struct CalculationValues {
    double waterVolume = 0, airVolume = 0, waterTemperature = 0, correction = 0,
           airConcentration = 0;
    double conversionFactor = 0, waterConcentration = 0;
    Extended temperatureDecline;
};

// The CALCULATE command on plain texts, in this order:
//   read Vw, Va, T, c; F = ConversionFactor(T, Vw, Va); write F (5 digits,
//   3 decimals) to conversionFactor; read Ca; Cw = Ca * F / c / 1000 (Bq/m³ to
//   Bq/L); write Cw (7 digits, 3 decimals) to waterConcentration.
// Start-up values (100, 130, 22, 1, 0) give "1.541" and "0.000".
// The first failing step throws and ends the calculation: a text that is not a
// number throws EConvertError; the arithmetic throws EZeroDivide, EInvalidOp or
// EOverflow. A result written before the failure stays written (a bad Ca
// leaves the new conversion factor), later ones keep their previous text.
// Returns the numbers behind the texts, for work that goes on from them.
CalculationValues Calculate(CalculationTexts& texts, char decimalSeparator);
// The same on texts held elsewhere, writing the two results to
// `conversionFactor` and `waterConcentration` by the same rules.
CalculationValues Calculate(const CalculationInputs& inputs, char decimalSeparator,
                            std::string& conversionFactor, std::string& waterConcentration);
// The same from numbers read already: the arithmetic and the texts of the
// texts that read as them (whose reading then cannot fail).
CalculationValues Calculate(const CalculationReadings& readings, char decimalSeparator,
                            std::string& conversionFactor, std::string& waterConcentration);
// The same numbers without the texts, for a sheet, which writes them into
// its results itself (NumberToText's text, with the window's digits above).
CalculationValues Calculate(const CalculationReadings& readings);

}  // namespace radon
