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

void Calculate(CalculationTexts& texts, char decimalSeparator) {
    const double waterVolume = ReadField(texts.waterVolume, decimalSeparator);
    const double airVolume = ReadField(texts.airVolume, decimalSeparator);
    const double waterTemperature = ReadField(texts.waterTemperature, decimalSeparator);
    const double correction = ReadField(texts.correction, decimalSeparator);

    const double conversionFactor = ConversionFactor(waterTemperature, waterVolume, airVolume);
    texts.conversionFactor =
        NumberToText(conversionFactor, FactorPrecision, FactorDecimals, decimalSeparator);

    const double airConcentration = ReadField(texts.airConcentration, decimalSeparator);
    const Extended perCubicMetre =
        CheckedDivide(CheckedMultiply(airConcentration, conversionFactor), correction);
    const double waterConcentration =
        RoundToDouble(CheckedDivide(perCubicMetre, LitresPerCubicMetre));
    texts.waterConcentration = NumberToText(waterConcentration, ConcentrationPrecision,
                                            ConcentrationDecimals, decimalSeparator);
}

}  // namespace radon
