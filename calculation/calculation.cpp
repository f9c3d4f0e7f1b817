#include "calculation/calculation.h"

#include "calculation/constants.h"
#include "calculation/extended.h"
#include "calculation/number_text.h"

namespace radon {

namespace {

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
