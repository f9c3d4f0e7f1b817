#include "sheets/sample_evaluation.h"

#include <string_view>
#include <utility>

#include "arithmetic/number_text.h"
#include "calculation/calculation.h"
#include "calculation/constants.h"
#include "sheets/cell_text.h"
#include "sheets/characteristic_limits.h"
#include "sheets/messages.h"
#include "sheets/uncertainty_budget.h"

namespace radon {

namespace {

// As extended values once, not converted from integers in every row.
const Extended CoverageFactor(2);

// How the results' texts are written: with `withTexts` false (a sheet,
// which writes its numbers into its results itself) they stay empty, but
// each value is still stored as a double where its text would be written,
// so that one beyond the double range fails (EOverflow) at the same step;
// the double is returned, for the sheet to write.
struct ResultTexts {
    char decimalSeparator = '.';
    bool withTexts = true;
    double Write(std::string& text, Extended value, int precision = ResultPrecision,
                 int decimals = ConcentrationDecimals) const {
        const double stored = RoundToDouble(value);
        if (withTexts) text = NumberToText(stored, precision, decimals, decimalSeparator);
        return stored;
    }
};

}  // namespace

UncertaintyTextReading UncertaintyTextOf(std::string_view text, char decimalSeparator) {
    const std::string_view trimmed = TrimmedCell(text);
    if (trimmed.empty()) return {};
    // A spreadsheet may set the "%" apart by any space it writes.
    UncertaintyTextReading read;
    read.reading.relative = trimmed.back() == '%';
    const NumberReading number = ReadNumberText(
        read.reading.relative ? TrimmedCell(trimmed.substr(0, trimmed.size() - 1)) : trimmed,
        decimalSeparator);
    const std::optional<double> value =
        number.refusal == NumberTextRefusal::None ? DoubleOf(number.value) : 0.0;
    // A double compares as its extended value does: NaN and below zero fail.
    if (number.refusal != NumberTextRefusal::None || (value && !(*value >= 0))) {
        read.refusal = UncertaintyRefusal::Invalid;
    } else if (!value) {
        read.refusal = UncertaintyRefusal::Overflow;
    } else {
        read.reading.value = *value;
    }
    return read;
}

UncertaintyReading ReadUncertaintyText(std::string_view text, char decimalSeparator) {
    const UncertaintyTextReading read = UncertaintyTextOf(text, decimalSeparator);
    switch (read.refusal) {
        case UncertaintyRefusal::None:
            break;
        case UncertaintyRefusal::Invalid:
            throw EConvertError(InvalidUncertaintyMessage(text));
        case UncertaintyRefusal::Overflow:
            throw EOverflow();
    }
    return read.reading;
}

namespace {

// Everything after CALCULATE, alike for texts and for readings: `inputs`
// gives the times, whether to propagate and the limits, `uncertainties`
// reads the five uncertainties where the propagation needs them.
template <typename Sample, typename ReadUncertainties>
void EvaluatedFrom(const Sample& inputs, const CalculationValues& values, SampleResult& result,
                   const ReadUncertainties& uncertainties, const ResultTexts& texts) {
    result.decayCorrected = inputs.sampledAt.has_value() && inputs.analysedAt.has_value();
    if (result.decayCorrected) {
        if (*inputs.analysedAt < *inputs.sampledAt) {
            throw Exception(AnalysisBeforeSamplingMessage);
        }
        // λ Δt = ln 2 * Δt / T½; Δt, a whole number of seconds, is exact.
        const auto elapsed = static_cast<std::uint64_t>(*inputs.analysedAt - *inputs.sampledAt);
        const Extended exponent =
            CheckedDivide(CheckedMultiply(Ln2, Extended::FromUnsigned(elapsed)), HalfLifeSeconds);
        result.decayFactor = CheckedExp(exponent);
    }
    const NetReading net = NetOf(values, inputs.background);
    result.concentration = CheckedMultiply(net.water, result.decayFactor);
    result.picocuriesPerLitre = CheckedDivide(result.concentration, BecquerelsPerPicocurie);

    result.withUncertainty = inputs.withUncertainty;
    if (result.withUncertainty) {
        result.standardUncertainty =
            CheckedMultiply(StandardUncertainty(uncertainties(), values, net), result.decayFactor);
        result.expandedUncertainty = CheckedMultiply(result.standardUncertainty, CoverageFactor);
        result.standardUncertaintyNumber =
            texts.Write(result.standardUncertaintyText, result.standardUncertainty);
        result.expandedUncertaintyNumber =
            texts.Write(result.expandedUncertaintyText, result.expandedUncertainty);
    }
    // The reading's limits as the water's (sheets/characteristic_limits.h),
    // both or neither.
    if (inputs.decisionThreshold.has_value() != inputs.detectionLimit.has_value()) {
        throw Exception(OneLimitOnlyMessage);
    }
    if (inputs.decisionThreshold) {
        if (!(*inputs.decisionThreshold >= 0 &&
              *inputs.detectionLimit > *inputs.decisionThreshold)) {
            throw Exception(LimitsOutOfOrderMessage);
        }
        // w = F D / (1000 c): the factor that makes the reading the water's
        // concentration at the time it is reported.
        const Extended conversion =
            CheckedMultiply(CheckedDivide(values.conversionFactor,
                                          CheckedMultiply(LitresPerCubicMetre, values.correction)),
                            result.decayFactor);
        const Extended relativeVariance = result.withUncertainty
                                              ? ConversionRelativeVariance(uncertainties(), values)
                                              : Extended();
        const WaterLimits limits = WaterLimitsOf(conversion, relativeVariance,
                                                 *inputs.decisionThreshold, *inputs.detectionLimit);
        // y > y* is x > x*, as w > 0: compared on the reading itself, so a
        // reading at its threshold is no detection however w rounds.
        result.detected = net.reading > Extended(*inputs.decisionThreshold);
        result.decisionThreshold = limits.decisionThreshold;
        texts.Write(result.decisionThresholdText, limits.decisionThreshold);
        result.detectionLimit = limits.detectionLimit;
        if (limits.detectionLimit) {
            texts.Write(result.detectionLimitText, *limits.detectionLimit);
        }
    }
    if (inputs.withBestEstimate) {
        const BestEstimate& best = result.bestEstimate.emplace(
            BestEstimateOf(result.concentration, result.standardUncertainty));
        texts.Write(result.bestEstimateText, best.estimate);
        texts.Write(result.bestEstimateUncertaintyText, best.uncertainty);
        texts.Write(result.coverageLowerText, best.coverageLower);
        texts.Write(result.coverageUpperText, best.coverageUpper);
    }
    if (result.decayCorrected) {
        result.decayFactorNumber =
            texts.Write(result.decayFactorText, result.decayFactor, ResultPrecision, DecayDecimals);
        result.concentrationNumber = texts.Write(result.atSamplingText, result.concentration);
        result.picocuriesNumber = texts.Write(result.picocuriesText, result.picocuriesPerLitre);
    }
}

}  // namespace

SampleResult EvaluateSample(const SampleInputs& inputs, char decimalSeparator) {
    SampleResult result;
    const CalculationTexts& texts = inputs.texts;
    const CalculationValues values =
        Calculate(CalculationInputs{texts.waterVolume, texts.airVolume, texts.waterTemperature,
                                    texts.correction, texts.airConcentration},
                  decimalSeparator, result.conversionFactor, result.waterConcentration);
    const auto uncertainties = [&] {
        // In this order: the first that is no uncertainty is the one reported.
        return UncertaintyReadings{ReadUncertaintyText(inputs.uAirConcentration, decimalSeparator),
                                   ReadUncertaintyText(inputs.uAirVolume, decimalSeparator),
                                   ReadUncertaintyText(inputs.uWaterVolume, decimalSeparator),
                                   ReadUncertaintyText(inputs.uWaterTemperature, decimalSeparator),
                                   ReadUncertaintyText(inputs.uCorrection, decimalSeparator),
                                   ReadUncertaintyText(inputs.uBackground, decimalSeparator)};
    };
    EvaluatedFrom(inputs, values, result, uncertainties, ResultTexts{decimalSeparator, true});
    result.conversionFactorNumber = values.conversionFactor;
    result.waterConcentrationNumber = values.waterConcentration;
    return result;
}

SampleResult EvaluateSample(const SampleReadings& inputs, char decimalSeparator) {
    SampleResult result;
    const CalculationValues values =
        inputs.withTexts ? Calculate(inputs.readings, decimalSeparator, result.conversionFactor,
                                     result.waterConcentration)
                         : Calculate(inputs.readings);
    const auto uncertainties = [&] { return inputs.uncertainties; };
    EvaluatedFrom(inputs, values, result, uncertainties,
                  ResultTexts{decimalSeparator, inputs.withTexts});
    result.conversionFactorNumber = values.conversionFactor;
    result.waterConcentrationNumber = values.waterConcentration;
    return result;
}

}  // namespace radon
