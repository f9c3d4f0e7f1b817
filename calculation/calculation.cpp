/*
 * Turns a water sample's readings into a conversion factor and a water concentration, as doubles
 * and, where asked for, as texts. The Calculate overloads differ in where the readings come from
 * and whether texts are written, but share one chain: temperature to e^(-T/20), that to the
 * factor, the factor to the concentration. A CalculationValues carries the numbers from step to
 * step, so the factor must be computed before the concentration. Failures travel as exceptions,
 * which leave later steps undone. The one state kept between calls is a per-thread table of
 * exponentials.
 */
#include "calculation/calculation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arithmetic/extended.h"
#include "arithmetic/number_text.h"
#include "calculation/constants.h"

namespace radon {

namespace {

double ReadField(std::string_view text, char decimalSeparator) {
    return RoundToDouble(TextToNumber(text, decimalSeparator));
}

}  // namespace

Extended TemperatureDecline(double waterTemperature) {
    // A sheet's temperatures repeat (to a tenth of a degree, a few hundred
    // of them): each e^x is remembered by its temperature's bits, on each
    // thread, so a repeated one costs a look-up. The same value either way;
    // a temperature whose e^x throws is never remembered.
    struct Remembered {
        std::uint64_t bits = 0;
        Extended decline;
        // Tells an empty slot from one holding T = 0, whose bits are all zero too; without it, 0
        // °C could return the default decline instead of 1.
        bool known = false;
    };
    // 1024 slots: with 256, a sheet's 211 temperatures from 4 to 25 °C
    // shared slots often enough that three rows in ten computed e^x again.
    constexpr std::size_t Slots = 1024;
    // Must stay the base-2 logarithm of Slots (2^10 = 1024), or the index below runs past the
    // array or leaves slots idle.
    constexpr int SlotBits = 10;
    thread_local std::array<Remembered, Slots> remembered{};
    std::uint64_t bits = 0;
    std::memcpy(&bits, &waterTemperature, sizeof bits);
    constexpr std::uint64_t Spread = 0x9E3779B97F4A7C15U;  // 2^64 / golden ratio
    // The product wraps modulo 2^64 and its top 10 bits (a shift by 54) give an index from 0 to
    // 1023. The top bits are taken because a short number such as 22.0 ends in zero bits, which
    // stay zero in the product.
    Remembered& slot = remembered[static_cast<std::size_t>((bits * Spread) >> (64 - SlotBits))];
    // Different temperatures can share a slot, so the whole bit pattern must match; otherwise the
    // newcomer replaces the old entry.
    if (slot.known && slot.bits == bits) return slot.decline;
    const Extended decline =
        CheckedExp(CheckedDivide(-Extended{waterTemperature}, TemperatureScale));
    slot = {bits, decline, true};
    return decline;
}

// k is rounded to double before it is used, and the quotient once more at the end; dropping either
// rounding can change the last bits. For decline 1, Vw = 100 and Va = 130: k = 0.525, 52.5 + 130 =
// 182.5, and F = 1.825.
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
void ConversionFactorOf(CalculationValues& values) {
    values.temperatureDecline = TemperatureDecline(values.waterTemperature);
    values.conversionFactor = ConversionFactorFromDecline(values.temperatureDecline,
                                                          values.waterVolume, values.airVolume);
}

// Stays in extended precision until the single rounding at the end. With Ca = 1000, F = 1.825 and
// c = 1 this gives 1825, then 1.825.
void WaterConcentrationOf(CalculationValues& values) {
    const Extended perCubicMetre = CheckedDivide(
        CheckedMultiply(values.airConcentration, values.conversionFactor), values.correction);
    values.waterConcentration = RoundToDouble(CheckedDivide(perCubicMetre, LitresPerCubicMetre));
}

void WriteConversionFactor(CalculationValues& values, char decimalSeparator,
                           std::string& conversionFactor) {
    // Computed before the text is assigned, so a throw here leaves the previous text in place.
    ConversionFactorOf(values);
    conversionFactor =
        NumberToText(values.conversionFactor, FactorPrecision, FactorDecimals, decimalSeparator);
}

void WriteWaterConcentration(CalculationValues& values, char decimalSeparator,
                             std::string& waterConcentration) {
    // Takes the factor as the full double in values, not its five-digit text: 1.5414702105716838
    // rather than 1.541.
    WaterConcentrationOf(values);
    waterConcentration = NumberToText(values.waterConcentration, ConcentrationPrecision,
                                      ConcentrationDecimals, decimalSeparator);
}

// The readings as the fields' numbers.
CalculationValues ValuesRead(const CalculationReadings& readings) {
    CalculationValues values;
    values.waterVolume = readings.waterVolume;
    values.airVolume = readings.airVolume;
    values.waterTemperature = readings.waterTemperature;
    values.correction = readings.correction;
    values.airConcentration = readings.airConcentration;
    return values;
}

}  // namespace

CalculationValues Calculate(const CalculationInputs& inputs, char decimalSeparator,
                            std::string& conversionFactor, std::string& waterConcentration) {
    CalculationValues values;
    // The order of the reads decides which failure is thrown when several texts are bad.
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
    CalculationValues values = ValuesRead(readings);
    WriteConversionFactor(values, decimalSeparator, conversionFactor);
    WriteWaterConcentration(values, decimalSeparator, waterConcentration);
    return values;
}

CalculationValues Calculate(const CalculationReadings& readings) {
    CalculationValues values = ValuesRead(readings);
    ConversionFactorOf(values);
    WaterConcentrationOf(values);
    return values;
}

CalculationValues Calculate(CalculationTexts& texts, char decimalSeparator) {
    // The views point into strings that this call doesn't write, so storing the factor's text
    // leaves the air concentration's view valid for its later read.
    return Calculate({texts.waterVolume, texts.airVolume, texts.waterTemperature, texts.correction,
                      texts.airConcentration},
                     decimalSeparator, texts.conversionFactor, texts.waterConcentration);
}

}  // namespace radon
