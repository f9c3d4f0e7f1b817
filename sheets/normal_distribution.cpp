#include "sheets/normal_distribution.h"

#include <array>
#include <cstdint>
#include <utility>

#include "calculation/constants.h"

namespace radon {

namespace {

// 2^exponent, exactly (a normal value).
constexpr Extended PowerOfTwo(int exponent) {
    return Extended::FromBits(Extended::IntegerBit,
                              static_cast<std::uint16_t>(Extended::ExponentBias + exponent));
}

constexpr Extended Half = PowerOfTwo(-1);

Extended Magnitude(Extended value) { return value.IsNegative() ? -value : value; }

// e^(-t²/2) for t >= 0 without rounding t² first: t = high + low with high
// its top 32 bits, so high², high * low and low² are each exact, and the
// factor's error stays a few units of the format's last place however large
// t is (t²/2 rounded would cost t²/2 of them).
Extended GaussianFactor(Extended t) {
    const Extended high =
        Extended::FromBits(t.Significand() & 0xFFFFFFFF00000000ULL, t.SignAndExponent());
    const Extended low = t - high;
    return Exp(-(high * high * Half)) * Exp(-(high * low)) * Exp(-(low * low * Half));
}

// φ(t), the normal density.
Extended Density(Extended t) { return InverseSqrtTwoPi * GaussianFactor(t); }

// Below |x| = 2 the series converges in at most about 40 terms and the
// subtraction from 1/2 costs at most 4.5 bits; above it the continued
// fraction needs at most 165.
constexpr Extended SeriesBound = PowerOfTwo(1);
// The truncated moments take the continued fraction from t = 1.25 on: the
// cancellation in 1 - (φ/Φ)(z + φ/Φ) costs up to 6 bits near z = -2.
constexpr Extended TruncatedBound = Extended::FromBits(0xA000000000000000ULL, 0x3FFF);  // 1.25

// |x| + |x|³/3 + |x|⁵/15 + ..., the series of (Φ(x) - 1/2) / φ(x), to 2^-66
// of its sum (its terms are all positive).
Extended SeriesSum(Extended t) {
    const Extended square = t * t;
    Extended term = t;
    Extended sum = t;
    for (int odd = 3; odd < 200; odd += 2) {
        term = term * square / Extended(odd);
        sum = sum + term;
        if (term < sum * PowerOfTwo(-66)) break;
    }
    return sum;
}

// The convergents c1 = 1/(t + c2), c2 = 2/(t + c3), ... of Laplace's
// continued fraction for t >= 1.25 (Φ itself takes it from t = 2 on),
// evaluated from a depth that leaves c1 within 2^-68 of its limit: 1/(t +
// c1) is Mills' ratio (1 - Φ(t)) / φ(t).
struct Convergents {
    Extended first, second, third;
};
Convergents ContinuedFraction(Extended t) {
    // The depth each range of t needs, largest t first: found by a 300-bit
    // evaluation, and held by the MPFR test on both sides of each bound.
    constexpr std::array<std::pair<double, int>, 6> Depths = {
        {{10, 22}, {6, 32}, {4, 52}, {3, 82}, {2, 165}, {1.25, 390}}};
    int depth = Depths.back().second;
    for (const auto& [from, terms] : Depths) {
        if (t >= Extended(from)) {
            depth = terms;
            break;
        }
    }
    Convergents c;
    Extended next;  // c(depth + 1), taken as 0
    for (int k = depth; k >= 1; --k) {
        next = Extended(k) / (t + next);
        if (k == 3) c.third = next;
        if (k == 2) c.second = next;
    }
    c.first = next;
    return c;
}

// Φ(-t) for t >= 0, and Φ(t) = 1 - Φ(-t) where asked for.
Extended LowerTail(Extended t) {
    if (t < SeriesBound) return Half - Density(t) * SeriesSum(t);
    return Density(t) / (t + ContinuedFraction(t).first);
}

// ln x for a positive normal x, to a few units of the last place: x = m 2^e
// with m in [1/√2, √2), ln m = 2 atanh(s) = 2 (s + s³/3 + s⁵/5 + ...) with
// s = (m - 1)/(m + 1), |s| < 0.172. Only the quantile's start needs it.
Extended NaturalLog(Extended x) {
    int exponent = x.BiasedExponent() - Extended::ExponentBias;
    Extended m = Extended::FromBits(x.Significand(), Extended::ExponentBias);
    if (m > Extended(1.4142135623730951)) {
        m = m * Half;
        ++exponent;
    }
    const Extended s = (m - Extended(1)) / (m + Extended(1));
    const Extended square = s * s;
    Extended power = s;
    Extended sum = s;
    for (int odd = 3; odd < 60; odd += 2) {
        power = power * square;
        const Extended term = power / Extended(odd);
        sum = sum + term;
        if (Magnitude(term) < Magnitude(sum) * PowerOfTwo(-66)) break;
    }
    return Extended(exponent) * Ln2 + sum * Extended(2);
}

// A polynomial with double coefficients, highest first, by Horner's rule.
template <std::size_t Size>
Extended Polynomial(const std::array<double, Size>& coefficients, Extended x) {
    Extended value = coefficients[0];
    for (std::size_t i = 1; i < Size; ++i) value = value * x + coefficients[i];
    return value;
}

// Acklam's approximation of Φ⁻¹(p) for 0 < p <= 1/2.
Extended QuantileStart(Extended p) {
    constexpr std::array<double, 6> CentralNumerator = {
        -3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
        1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    constexpr std::array<double, 6> CentralDenominator = {
        -5.447609879822406e+01, 1.615858368580409e+02,  -1.556989798598866e+02,
        6.680131188771972e+01,  -1.328068155288572e+01, 1};
    constexpr std::array<double, 6> TailNumerator = {-7.784894002430293e-03, -3.223964580411365e-01,
                                                     -2.400758277161838e+00, -2.549732539343734e+00,
                                                     4.374664141464968e+00,  2.938163982698783e+00};
    constexpr std::array<double, 5> TailDenominator = {7.784695709041462e-03, 3.224671290700398e-01,
                                                       2.445134137142996e+00, 3.754408661907416e+00,
                                                       1};
    if (p < Extended(0.02425)) {
        const Extended q = Sqrt(-(Extended(2) * NaturalLog(p)));
        return Polynomial(TailNumerator, q) / Polynomial(TailDenominator, q);
    }
    const Extended q = p - Half;
    const Extended r = q * q;
    return Polynomial(CentralNumerator, r) * q / Polynomial(CentralDenominator, r);
}

}  // namespace

Extended NormalCdf(Extended x) {
    if (x.IsNaN()) return x;
    const Extended t = Magnitude(x);
    const Extended lower = t.IsInfinite() ? Extended() : LowerTail(t);
    return x.IsNegative() ? lower : Extended(1) - lower;
}

Extended NormalQuantile(Extended p) {
    // Also false for a NaN.
    if (!(p > Extended() && p < Extended(1)) || p.BiasedExponent() == 0) {
        return Extended::QuietNaN();
    }
    if (p > Half) return -NormalQuantile(Extended(1) - p);
    if (p == Half) return Extended();
    // Halley's step x - d / (1 + x d / 2), d = (Φ(x) - p) / φ(x), triples
    // the correct bits, leaving an error of about (x² + 2)/12 d³: once that
    // is below 2^-66 of x (or 2^-66 near 0) the step just taken was the
    // last one needed. From Acklam's 30 bits one step does it; the bound of
    // steps only guards against a start that is no start.
    Extended x = QuantileStart(p);
    for (int step = 0; step < 8; ++step) {
        const Extended t = Magnitude(x);
        const Extended cdf = x.IsNegative() ? LowerTail(t) : Extended(1) - LowerTail(t);
        const Extended ratio = (cdf - p) / Density(t);
        const Extended correction = ratio / (Extended(1) + x * ratio * Half);
        x = x - correction;
        const Extended size = Magnitude(correction);
        const Extended error = (x * x + Extended(2)) / Extended(12) * size * size * size;
        if (error <= (Magnitude(x) + PowerOfTwo(-8)) * PowerOfTwo(-66)) break;
    }
    return x;
}

TruncatedNormal TruncatedAtZero(Extended z) {
    if (!(z >= Extended(-150)) || z.IsInfinite()) {
        return {Extended::QuietNaN(), Extended::QuietNaN(), Extended::QuietNaN()};
    }
    if (z < -TruncatedBound) {
        const Extended t = -z;
        const Convergents c = ContinuedFraction(t);
        const Extended tSecond = t + c.second;
        return {c.first,
                (t + Extended(2) * c.second - c.third) / ((t + c.third) * tSecond * tSecond),
                Density(t) / (t + c.first)};
    }
    // φ(z)/Φ(z): at z >= -1.25, Φ(z) >= 0.1 and the variance cancels 3
    // bits at most.
    const Extended cdf = NormalCdf(z);
    const Extended ratio = Density(Magnitude(z)) / cdf;
    const Extended mean = z + ratio;
    return {mean, Extended(1) - ratio * mean, cdf};
}

}  // namespace radon
