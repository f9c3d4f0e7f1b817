#pragma once

#include "arithmetic/extended.h"

namespace radon {

// The standard normal distribution in the extended format, for the
// characteristic limits of a measurement (sheets/characteristic_limits.h):
// built on the format's own operations and e^x only, never the C library's
// functions, so every bit is the same on every processor.
//
// Accuracy, against GNU MPFR at 256 bits (tests/normal_distribution_mpfr_test):
// Φ within 2^-58 of its value relative over the whole range (both tails
// included, down to Φ(-100) ~ 1e-2174), Φ⁻¹ within 2^-58 relative or 2^-62
// absolute, whichever is larger: well past a double's 2^-53.

// Φ(x), the probability of a standard normal variable at or below x:
//   NormalCdf(0) = 0.5     NormalCdf(1.6448536269514722) = 0.95...
//   NormalCdf(-10) = 7.6198530241605260e-24     NormalCdf(+inf) = 1
// A NaN propagates; below about -150 the result underflows to 0.
// Computed as 1/2 ± φ(x) * (|x| + |x|³/3 + |x|⁵/15 + ...) for |x| < 2 and by
// the continued fraction of Laplace, Φ(-t) = φ(t) / (t + 1/(t + 2/(t + 3/(t
// + ...)))), for |x| >= 2, each with enough terms for the format's 64 bits.
Extended NormalCdf(Extended x);

// Φ⁻¹(p), the quantile, for 0 < p < 1 with p a normal extended value:
//   NormalQuantile(0.5) = 0     NormalQuantile(0.95) = 1.6448536269514722...
//   NormalQuantile(0.025) = -1.9599639845400542...
// Anything else (0, 1, a negative value, a NaN, a subnormal) gives NaN.
// P. J. Acklam's rational approximation (relative error below 1.15e-9) as
// the start, then Halley's steps on NormalCdf (one, as a rule) until the
// error the last one leaves is below 2^-66 of the value; a p above 1/2 is
// taken as -Φ⁻¹(1 - p), which 1 - p gives exactly.
Extended NormalQuantile(Extended p);

// A normal distribution of mean z and variance 1 truncated to [0, ∞): its
// mean z + φ(z)/Φ(z) and its variance 1 - (φ(z)/Φ(z)) * (z + φ(z)/Φ(z)).
// With z = y/u these are ISO 11929's best estimate ŷ/u and (u(ŷ)/u)²:
//   TruncatedAtZero(0) = {0.7978845608028654, 0.3633802276324187, 0.5}
// For z below -1.25 both come from the continued fraction itself, as its
// convergents c1 = 1/(t + c2), c2 = 2/(t + c3), ... at t = -z: the mean is
// c1 and the variance (t + 2 c2 - c3) / ((t + c3) (t + c2)²), the same
// values without the cancellation of -t against φ/Φ ~ t. z must be finite
// and at least -150; anything else gives NaN.
// Φ(z) comes with them, as the same continued fraction gives it.
struct TruncatedNormal {
    Extended mean, variance, cdf;
};
TruncatedNormal TruncatedAtZero(Extended z);

}  // namespace radon
