#include "calculation/calculation.h"

#include "calculation/extended.h"
#include "calculation/number_text.h"

namespace radon {

namespace {

// The temperature scale of the distribution coefficient, in °C: 20.
constexpr Extended TemperatureScale = Extended::FromBits(0xA000000000000000ULL, 0x4003);
// Bq/m³ per Bq/L: 1000.
constexpr Extended LitresPerCubicMetre = Extended::FromBits(0xFA00000000000000ULL, 0x4008);
// The two constants of the distribution coefficient, as the nearest extended
// values (not the nearest doubles widened): 0.425 and 0.1.
constexpr Extended CoefficientAmplitude = Extended::FromBits(0xD99999999999999AULL, 0x3FFD);
constexpr Extended CoefficientFloor = Extended::FromBits(0xCCCCCCCCCCCCCCCDULL, 0x3FFB);

constexpr int FactorPrecision = 5;
constexpr int FactorDecimals = 3;
constexpr int ConcentrationPrecision = 7;
constexpr int ConcentrationDecimals = 3;

double ReadField(const std::string& text, char decimalSeparator) {
    return RoundToDouble(TextToNumber(text, decimalSeparator));
}

}  // namespace

double ConversionFactor(double waterTemperature, double waterVolume, double airVolume) {
    const Extended exponent = CheckedDivide(-Extended{waterTemperature}, TemperatureScale);
    const double distributionCoefficient = RoundToDouble(
        CheckedAdd(CheckedMultiply(CoefficientAmplitude, CheckedExp(exponent)), CoefficientFloor));
    const Extended dissolved = CheckedMultiply(waterVolume, distributionCoefficient);
    return RoundToDouble(CheckedDivide(CheckedAdd(dissolved, airVolume), waterVolume));
}

CalculationValues Calculate(CalculationTexts& texts, char decimalSeparator) {
    CalculationValues values;
    values.waterVolume = ReadField(texts.waterVolume, decimalSeparator);
    values.airVolume = ReadField(texts.airVolume, decimalSeparator);
    values.waterTemperature = ReadField(texts.waterTemperature, decimalSeparator);
    values.correction = ReadField(texts.correction, decimalSeparator);

    values.conversionFactor =
        ConversionFactor(values.waterTemperature, values.waterVolume, values.airVolume);
    texts.conversionFactor =
        NumberToText(values.conversionFactor, FactorPrecision, FactorDecimals, decimalSeparator);

    values.airConcentration = ReadField(texts.airConcentration, decimalSeparator);
    const Extended perCubicMetre = CheckedDivide(
        CheckedMultiply(values.airConcentration, values.conversionFactor), values.correction);
    values.waterConcentration = RoundToDouble(CheckedDivide(perCubicMetre, LitresPerCubicMetre));
    texts.waterConcentration = NumberToText(values.waterConcentration, ConcentrationPrecision,
                                            ConcentrationDecimals, decimalSeparator);
    return values;
}

}  // namespace radon
