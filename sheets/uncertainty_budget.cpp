#include "sheets/uncertainty_budget.h"

#include <cstdint>
#include <cstring>

#include "arithmetic/extended_chain.h"
#include "calculation/constants.h"

namespace radon {

namespace {

// As an extended value once, not converted from an integer in every row.
const Extended Percent(100);

Extended Square(Extended value) { return CheckedMultiply(value, value); }

Extended Magnitude(Extended value) { return value.IsNegative() ? -value : value; }

// An uncertainty for an input of value `of`: absolute in the input's unit,
// or a percentage of |of|.
Extended UncertaintyOf(const UncertaintyReading& reading, double of) {
    if (!reading.relative) return reading.value;
    return CheckedDivide(CheckedMultiply(Magnitude(of), reading.value), Percent);
}

// 0.425 / 20, the slope of k per unit of e^(-T/20): the same quotient for
// every row, so worked out once.
Extended TemperatureSensitivity() {
    static const Extended Sensitivity = CheckedDivide(CoefficientAmplitude, TemperatureScale);
    return Sensitivity;
}

}  // namespace

// u(Cn) by the law of propagation (sample_evaluation.h), from the window's numbers, by the
// checked operations.
Extended CheckedStandardUncertainty(const UncertaintyReadings& u, const CalculationValues& v,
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

namespace {

// UncertaintyOf's value on unpacked values, or `zero`: an absolute zero,
// or a percentage of a zero input (the checked product of +0 and a normal
// value, then its quotient, are zeros too).
struct ChainedUncertainty {
    ExtendedChain::Value value;
    bool zero = false;
};

bool IsZeroDouble(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits << 1) == 0;
}

ChainedUncertainty ChainedUncertaintyOf(ExtendedChain& c, const UncertaintyReading& reading,
                                        double of) {
    std::uint64_t valueBits = 0;
    std::memcpy(&valueBits, &reading.value, sizeof valueBits);
    const bool finite = ((valueBits >> 52) & 0x7FF) != 0x7FF;  // 0 times it is 0, not NaN
    if (IsZeroDouble(reading.value) || (reading.relative && finite && IsZeroDouble(of))) {
        return {{}, true};
    }
    if (!reading.relative) return {c.In(reading.value)};
    ExtendedChain::Value magnitude = c.In(of);
    magnitude.sign = 0;
    return {c.Divide(c.Multiply(magnitude, c.In(reading.value)), c.In(Percent))};
}

// The sum of the budget's squares on unpacked values: a term whose
// uncertainty is zero adds +0, which leaves the sum as it is (a sum of
// squares is never -0), so it is left out rather than breaking the chain
// on its zero; its sensitivity was still computed, and checked, in the
// chain.
struct SquaresSum {
    ExtendedChain& chain;
    ExtendedChain::Value sum;
    bool any = false;

    void Add(ExtendedChain::Value sensitivity, ChainedUncertainty uncertainty) {
        if (uncertainty.zero) return;
        const ExtendedChain::Value term = chain.Multiply(sensitivity, uncertainty.value);
        const ExtendedChain::Value square = chain.Multiply(term, term);
        sum = any ? chain.Add(sum, square) : square;
        any = true;
    }
    Extended Out() const { return any ? ExtendedChain::Out(sum) : Extended(); }
};

// The sensitivities of the budget, on unpacked values.
struct ChainedSensitivities {
    ExtendedChain::Value airConcentration, airVolume, waterVolume, waterTemperature, correction;
};

ChainedSensitivities SensitivitiesOf(ExtendedChain& c, const CalculationValues& v,
                                     const NetReading& net) {
    const auto correction = c.In(v.correction);
    const auto waterVolume = c.In(v.waterVolume);
    const auto reading = c.In(net.reading);
    ChainedSensitivities by;
    const auto scale = c.Multiply(c.In(LitresPerCubicMetre), correction);
    by.airConcentration = c.Divide(c.In(v.conversionFactor), scale);
    by.airVolume = c.Divide(reading, c.Multiply(scale, waterVolume));
    by.waterVolume =
        ExtendedChain::Negate(c.Divide(c.Multiply(by.airVolume, c.In(v.airVolume)), waterVolume));
    by.waterTemperature = ExtendedChain::Negate(c.Divide(
        c.Multiply(c.Multiply(c.In(TemperatureSensitivity()), c.In(v.temperatureDecline)), reading),
        scale));
    by.correction = ExtendedChain::Negate(c.Divide(c.In(net.water), correction));
    return by;
}

}  // namespace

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

// The same operations in the same order on unpacked values
// (ExtendedChain), the square root's operand packed once; when the chain
// does not hold, the checked operations above give the result or the
// failure.
Extended StandardUncertainty(const UncertaintyReadings& u, const CalculationValues& v,
                             const NetReading& net) {
    ExtendedChain c;
    const ChainedUncertainty uAirConcentration =
        ChainedUncertaintyOf(c, u.airConcentration, v.airConcentration);
    const Extended uBackground = UncertaintyOf(u.background, net.background);
    const ChainedUncertainty uAirVolume = ChainedUncertaintyOf(c, u.airVolume, v.airVolume);
    const ChainedUncertainty uWaterVolume = ChainedUncertaintyOf(c, u.waterVolume, v.waterVolume);
    const ChainedUncertainty uWaterTemperature =
        ChainedUncertaintyOf(c, u.waterTemperature, v.waterTemperature);
    const ChainedUncertainty uCorrection = ChainedUncertaintyOf(c, u.correction, v.correction);
    const ChainedSensitivities by = SensitivitiesOf(c, v, net);
    const ChainedUncertainty background{
        uBackground.IsZero() ? ExtendedChain::Value{} : c.In(uBackground), uBackground.IsZero()};

    Extended sum;
    if (uAirConcentration.zero || uAirVolume.zero || uWaterVolume.zero || uWaterTemperature.zero ||
        uCorrection.zero) {
        SquaresSum squares{c, {}};
        squares.Add(by.airConcentration, uAirConcentration);
        squares.Add(by.airConcentration, background);
        squares.Add(by.airVolume, uAirVolume);
        squares.Add(by.waterVolume, uWaterVolume);
        squares.Add(by.waterTemperature, uWaterTemperature);
        squares.Add(by.correction, uCorrection);
        sum = squares.Out();
    } else {
        const auto square = [&c](ExtendedChain::Value sensitivity, ExtendedChain::Value of) {
            const ExtendedChain::Value term = c.Multiply(sensitivity, of);
            return c.Multiply(term, term);
        };
        auto terms = square(by.airConcentration, uAirConcentration.value);
        if (!background.zero) terms = c.Add(terms, square(by.airConcentration, background.value));
        terms = c.Add(terms, square(by.airVolume, uAirVolume.value));
        terms = c.Add(terms, square(by.waterVolume, uWaterVolume.value));
        terms = c.Add(terms, square(by.waterTemperature, uWaterTemperature.value));
        terms = c.Add(terms, square(by.correction, uCorrection.value));
        sum = ExtendedChain::Out(terms);
    }
    if (!c.Held()) return CheckedStandardUncertainty(u, v, net);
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

}  // namespace radon
