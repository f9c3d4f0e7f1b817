#include "calculation/calculation.h"

#include "arithmetic/extended.h"
#include "arithmetic/number_text.h"
#include "calculation/constants.h"

namespace radon {

namespace {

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
