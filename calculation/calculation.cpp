/*
 * Turns five readings into a conversion factor and a water concentration, as numbers and as
 * display texts. The Calculate overloads differ only in where the readings come from; the
 * arithmetic and the writing of results sit in two shared steps, so all of them give the same
 * bits. A CalculationValues is filled along the way: the first step leaves the factor in it, which
 * the second needs. Operations run in extended precision and are rounded to double at fixed
 * points, so moving a rounding can change last digits. Failures pass through as exceptions.
 */
#include "calculation/calculation.h"

#include "arithmetic/extended.h"
#include "arithmetic/number_text.h"
#include "calculation/constants.h"

namespace radon {

namespace {

// Rounds the parsed number to double at once, so a text and a CalculationReadings holding the same
// double lead to the same results.
double ReadField(std::string_view text, char decimalSeparator) {
    return RoundToDouble(TextToNumber(text, decimalSeparator));
}

}  // namespace

Extended TemperatureDecline(double waterTemperature) {
    return CheckedExp(CheckedDivide(-Extended{waterTemperature}, TemperatureScale));
}

// The coefficient is rounded to double before it is used again, while the product and sum stay
// extended until the final rounding. For T = 0, Vw = 100, Va = 130: 0.425 * 1 + 0.1 = 0.525, times
// 100 is 52.5, plus 130 is 182.5, over 100 is 1.825. A zero Vw fails only at that last division.
double ConversionFactorFromDecline(Extended decline, double waterVolume, double airVolume) {
    const double distributionCoefficient =
        RoundToDouble(CheckedAdd(CheckedMultiply(CoefficientAmplitude, decline), CoefficientFloor));
    const Extended dissolved = CheckedMultiply(waterVolume, distributionCoefficient);
    return RoundToDouble(CheckedDivide(CheckedAdd(dissolved, airVolume), waterVolume));
}

double ConversionFactor(double waterTemperature, double waterVolume, double airVolume) {
    return ConversionFactorFromDecline(TemperatureDecline(waterTemperature), waterVolume,
                                       airVolume);
}

namespace {

// The steps after the first four readings, then after the fifth: Calculate
// reads the air concentration only once the conversion factor is written.
void WriteConversionFactor(CalculationValues& values, char decimalSeparator,
                           std::string& conversionFactor) {
    values.temperatureDecline = TemperatureDecline(values.waterTemperature);
    values.conversionFactor = ConversionFactorFromDecline(values.temperatureDecline,
                                                          values.waterVolume, values.airVolume);
    // Assigned last, so a failure in the arithmetic above leaves the caller's previous text.
    conversionFactor =
        NumberToText(values.conversionFactor, FactorPrecision, FactorDecimals, decimalSeparator);
}

void WriteWaterConcentration(CalculationValues& values, char decimalSeparator,
                             std::string& waterConcentration) {
    // Kept extended, so the concentration is rounded once, after the division by 1000. Ca = 1000,
    // F = 1.825 and c = 1 give 1825, then 1.825.
    const Extended perCubicMetre = CheckedDivide(
        CheckedMultiply(values.airConcentration, values.conversionFactor), values.correction);
    values.waterConcentration = RoundToDouble(CheckedDivide(perCubicMetre, LitresPerCubicMetre));
    waterConcentration = NumberToText(values.waterConcentration, ConcentrationPrecision,
                                      ConcentrationDecimals, decimalSeparator);
}

}  // namespace

CalculationValues Calculate(const CalculationInputs& inputs, char decimalSeparator,
                            std::string& conversionFactor, std::string& waterConcentration) {
    CalculationValues values;
    values.waterVolume = ReadField(inputs.waterVolume, decimalSeparator);
    values.airVolume = ReadField(inputs.airVolume, decimalSeparator);
    values.waterTemperature = ReadField(inputs.waterTemperature, decimalSeparator);
    values.correction = ReadField(inputs.correction, decimalSeparator);
    WriteConversionFactor(values, decimalSeparator, conversionFactor);
    values.airConcentration = ReadField(inputs.airConcentration, decimalSeparator);
    WriteWaterConcentration(values, decimalSeparator, waterConcentration);
    return values;
}

CalculationValues Calculate(const CalculationReadings& readings, char decimalSeparator,
                            std::string& conversionFactor, std::string& waterConcentration) {
    CalculationValues values;
    values.waterVolume = readings.waterVolume;
    values.airVolume = readings.airVolume;
    values.waterTemperature = readings.waterTemperature;
    values.correction = readings.correction;
    WriteConversionFactor(values, decimalSeparator, conversionFactor);
    values.airConcentration = readings.airConcentration;
    WriteWaterConcentration(values, decimalSeparator, waterConcentration);
    return values;
}

// The braces build a CalculationInputs whose views point into `texts`. The results go to two other
// members, so writing the factor does not disturb the air concentration still to be read.
CalculationValues Calculate(CalculationTexts& texts, char decimalSeparator) {
    return Calculate({texts.waterVolume, texts.airVolume, texts.waterTemperature, texts.correction,
                      texts.airConcentration},
                     decimalSeparator, texts.conversionFactor, texts.waterConcentration);
}

}  // namespace radon
