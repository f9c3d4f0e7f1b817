#include "sheets/characteristic_limits.h"

#include "arithmetic/errors.h"
#include "sheets/messages.h"
#include "sheets/normal_distribution.h"

namespace radon {

Extended LimitQuantile() {
    // Φ⁻¹(0.95) as -Φ⁻¹(1/20): 1/20 rounds once, 1 - 1/20 would round twice.
    static const Extended Quantile = -NormalQuantile(Extended(1) / Extended(20));
    return Quantile;
}

WaterLimits WaterLimitsOf(Extended conversion, Extended conversionRelativeVariance,
                          Extended readingThreshold, Extended readingLimit) {
    WaterLimits limits;
    limits.decisionThreshold = CheckedMultiply(conversion, readingThreshold);
    const Extended k = LimitQuantile();
    const Extended spread = CheckedMultiply(CheckedMultiply(k, k), conversionRelativeVariance);
    // Also false for a spread that is NaN.
    if (spread < Extended(1)) {
        limits.detectionLimit = CheckedDivide(CheckedMultiply(conversion, readingLimit),
                                              CheckedAdd(Extended(1), -spread));
    }
    return limits;
}

BestEstimate BestEstimateOf(Extended result, Extended uncertainty) {
    if (uncertainty.IsZero()) {
        const Extended estimate = result > Extended() ? result : Extended();
        return {estimate, Extended(), estimate, estimate};
    }
    const Extended z = CheckedDivide(result, uncertainty);
    if (z < Extended(-100)) throw Exception(FarBelowZeroMessage);
    const TruncatedNormal truncated = TruncatedAtZero(z);
    const Extended omega = truncated.cdf;
    // γ/2 = 1/40 and 1 - γ/2 = 39/40, each rounded once. A result above
    // about 9 u has ω = 1 to the format's last bit, and the two quantiles
    // are the same for every such row.
    static const Extended LowerAtOne = NormalQuantile(Extended(39) / Extended(40));
    static const Extended UpperAtOne = NormalQuantile(Extended(1) / Extended(40));
    const bool atOne = omega == Extended(1);
    const Extended lowerQuantile =
        atOne ? LowerAtOne : NormalQuantile(omega * (Extended(39) / Extended(40)));
    const Extended upperQuantile = atOne ? UpperAtOne : NormalQuantile(omega / Extended(40));
    BestEstimate estimate;
    estimate.estimate = CheckedMultiply(uncertainty, truncated.mean);
    estimate.uncertainty = CheckedMultiply(uncertainty, CheckedSqrt(truncated.variance));
    estimate.coverageLower = CheckedAdd(result, -CheckedMultiply(uncertainty, lowerQuantile));
    estimate.coverageUpper = CheckedAdd(result, -CheckedMultiply(uncertainty, upperQuantile));
    return estimate;
}

}  // namespace radon
