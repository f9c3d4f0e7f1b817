#pragma once

#include <optional>

#include "arithmetic/extended.h"

namespace radon {

// The characteristic limits of a water sample's result (ISO 11929-1:2019),
// the reading's converted, and the best estimate with its coverage interval.
//
// The result is y = w x: the net reading x (Bq/m³) times the conversion
// w = F D / (1000 c) (D = 1 without the decay), whose relative variance
// u_rel²(w) = u_rel²(F) + u_rel²(c) comes from the inputs' uncertainties
// (sheets/sample_evaluation.h). The reading's decision threshold x* and
// detection limit x# are the monitor's, with α = β.
//
// Decision threshold: y* = k ũ(0) = w x*, the reading's scaled: at y = 0 the
// conversion's own uncertainty adds nothing.
// Detection limit: y# = y* + k ũ(y#), with ũ²(ỹ) = w² ũ²(x̃) + ỹ² u_rel²(w) and
// the reading's variance linear in its value, ũ²(x̃) = a + b x̃, as counting
// gives it. The reading's own limits fix a and b: x* = k √a and x# = x* + k
// √(a + b x#), so k² b = x# - 2 x*. Putting Y = y#/w, (Y - x*)² = x*² + (x# -
// 2 x*) Y + k² u_rel²(w) Y² reduces to Y (1 - k² u_rel²(w)) = x#:
//   y# = w x# / (1 - k² u_rel²(w)),
// and no detection limit exists where k u_rel(w) >= 1 (the conversion alone
// then spreads the result by as much as it is worth).

// k = Φ⁻¹(1 - α) for α = β = 5 %: 1.6448536269514727148638... (the double
// nearest is 1.6448536269514726; the 1.6448536269514722 often quoted is one
// unit of a double below it).
Extended LimitQuantile();

struct WaterLimits {
    Extended decisionThreshold;
    // None where k u_rel(w) >= 1.
    std::optional<Extended> detectionLimit;
};
// The water's limits for the reading's x* and x# (Bq/m³) and the conversion
// w with its relative variance u_rel²(w):
//   w = 0.0015, u_rel²(w) = 0, x* = 50, x# = 100 -> y* = 0.075, y# = 0.15
//   w = 0.0015, u_rel(w) = 0.1, x* = 50, x# = 100 -> y* = 0.075,
//       y# = 0.15 / (1 - k² * 0.01) = 0.154171...
// Overflows raise EOverflow as the calculation's operations do.
WaterLimits WaterLimitsOf(Extended conversion, Extended conversionRelativeVariance,
                          Extended readingThreshold, Extended readingLimit);

// The best estimate ŷ of the measurand (which is not negative), its
// standard uncertainty u(ŷ) and the probabilistically symmetric coverage
// interval for γ = 0.05, from a result y with standard uncertainty u > 0:
//   ω = Φ(y/u),  ŷ = y + u exp(-y²/(2u²)) / (ω √(2π)),  u²(ŷ) = u² - (ŷ - y) ŷ,
//   lower = y - u Φ⁻¹(ω (1 - γ/2)),  upper = y + u Φ⁻¹(1 - ω γ/2)
// (the upper one as y - u Φ⁻¹(ω γ/2), the same value without 1 - ω γ/2
// rounding; ŷ and u(ŷ) as sheets/normal_distribution.h's TruncatedAtZero).
//   y = 10, u = 1 -> ŷ = 10.000000000000000000000076..., u(ŷ) ~ 1,
//       interval 8.04003601545995 to 11.959963984540054
// With u = 0 each is the limit for u -> 0: y where y > 0, else 0.
// Throws Exception FarBelowZeroMessage where y/u < -100: a result that far
// below zero is a slip (a wrong background, a wrong sign), and Φ(y/u) would
// leave even the extended range soon after.
struct BestEstimate {
    Extended estimate, uncertainty, coverageLower, coverageUpper;
};
BestEstimate BestEstimateOf(Extended result, Extended uncertainty);

}  // namespace radon
