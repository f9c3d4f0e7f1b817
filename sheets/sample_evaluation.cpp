#include "sheets/sample_evaluation.h"

#include <string_view>
#include <utility>

#include "arithmetic/number_text.h"
#include "calculation/calculation.h"
#include "calculation/constants.h"
#include "sheets/cell_text.h"
#include "sheets/characteristic_limits.h"
#include "sheets/messages.h"

namespace radon {

namespace {

// As extended values once, not converted from integers in every row.
const Extended Percent(100);
const Extended CoverageFactor(2);

Extended Square(Extended value) { return CheckedMultiply(value, value); }

Extended Magnitude(Extended value) { return value.IsNegative() ? -value : value; }

// An uncertainty for an input of value `of`: absolute in the input's unit,
// or a percentage of |of|.
Extended UncertaintyOf(const UncertaintyReading& reading, double of) {
    if (!reading.relative) return reading.value;
    return CheckedDivide(CheckedMultiply(Magnitude(of), reading.value), Percent);
}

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

// 0.425 / 20, the slope of k per unit of e^(-T/20): the same quotient for
// every row, so worked out once.
Extended TemperatureSensitivity() {
    static const Extended Sensitivity = CheckedDivide(CoefficientAmplitude, TemperatureScale);
    return Sensitivity;
}

// The net reading x = Ca - C0 and its water concentration Cn, at analysis.
struct NetReading {
    double background = 0;
    Extended reading, water;
};

// Without a background (or with 0) the net is the window's own reading and
// concentration, digit for digit, so a sheet without one keeps its results.
NetReading NetOf(const CalculationValues& values, std::optional<double> background) {
    NetReading net{background.value_or(0), values.airConcentration, values.waterConcentration};
    if (net.background != 0) {
        net.reading = CheckedAdd(values.airConcentration, -Extended(net.background));
        net.water = CheckedDivide(
            CheckedDivide(CheckedMultiply(net.reading, values.conversionFactor), values.correction),
            LitresPerCubicMetre);
    }
    return net;
}

// u(Cn) by the law of propagation above, from the window's numbers.
Extended StandardUncertainty(const UncertaintyReadings& u, const CalculationValues& v,
                             const NetReading& net) {
    const Extended uAirConcentration = UncertaintyOf(u.airConcentration, v.airConcentration);
    const Extended uBackground = UncertaintyOf(u.background, net.background);
    const Extended uAirVolume = UncertaintyOf(u.airVolume, v.airVolume);
    const Extended uWaterVolume = UncertaintyOf(u.waterVolume, v.waterVolume);
    const Extended uWaterTemperature = UncertaintyOf(u.waterTemperature, v.waterTemperature);
    const Extended uCorrection = UncertaintyOf(u.correction, v.correction);

    const Extended scale = CheckedMultiply(LitresPerCubicMetre, v.correction);  // 1000 c
    const Extended byAirConcentration = CheckedDivide(v.conversionFactor, scale);
    const Extended perWaterVolume =
        CheckedDivide(net.reading, CheckedMultiply(scale, v.waterVolume));
    const Extended byAirVolume = perWaterVolume;
    const Extended byWaterVolume =
        -CheckedDivide(CheckedMultiply(perWaterVolume, v.airVolume), v.waterVolume);
    // e^(-T/20) as the conversion factor took it, not computed a second time.
    const Extended byWaterTemperature = -CheckedDivide(
        CheckedMultiply(CheckedMultiply(TemperatureSensitivity(), v.temperatureDecline),
                        net.reading),
        scale);
    const Extended byCorrection = -CheckedDivide(net.water, v.correction);

    Extended sum = Square(CheckedMultiply(byAirConcentration, uAirConcentration));
    if (!uBackground.IsZero()) {
        sum = CheckedAdd(sum, Square(CheckedMultiply(byAirConcentration, uBackground)));
    }
    sum = CheckedAdd(sum, Square(CheckedMultiply(byAirVolume, uAirVolume)));
    sum = CheckedAdd(sum, Square(CheckedMultiply(byWaterVolume, uWaterVolume)));
    sum = CheckedAdd(sum, Square(CheckedMultiply(byWaterTemperature, uWaterTemperature)));
    sum = CheckedAdd(sum, Square(CheckedMultiply(byCorrection, uCorrection)));
    return CheckedSqrt(sum);
}

// u_rel²(w) = u_rel²(F) + u_rel²(c) for w = F D / (1000 c), from the same
// uncertainties and sensitivities as the budget above: ∂F/∂Va = 1/Vw,
// ∂F/∂Vw = -Va/Vw², ∂F/∂T = -(0.425/20) e^(-T/20).
Extended ConversionRelativeVariance(const UncertaintyReadings& u, const CalculationValues& v) {
    const Extended uAirVolume = UncertaintyOf(u.airVolume, v.airVolume);
    const Extended uWaterVolume = UncertaintyOf(u.waterVolume, v.waterVolume);
    const Extended uWaterTemperature = UncertaintyOf(u.waterTemperature, v.waterTemperature);
    const Extended uCorrection = UncertaintyOf(u.correction, v.correction);
    const Extended byAirVolume = CheckedDivide(1, v.waterVolume);
    const Extended byWaterVolume =
        -CheckedDivide(CheckedMultiply(byAirVolume, v.airVolume), v.waterVolume);
    const Extended byWaterTemperature =
        -CheckedMultiply(TemperatureSensitivity(), v.temperatureDecline);
    Extended factor = Square(CheckedMultiply(byAirVolume, uAirVolume));
    factor = CheckedAdd(factor, Square(CheckedMultiply(byWaterVolume, uWaterVolume)));
    factor = CheckedAdd(factor, Square(CheckedMultiply(byWaterTemperature, uWaterTemperature)));
    return CheckedAdd(CheckedDivide(factor, Square(v.conversionFactor)),
                      Square(CheckedDivide(uCorrection, v.correction)));
}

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
