// Φ, Φ⁻¹, the truncated normal's mean and variance and the characteristic
// limits' quantile against GNU MPFR at 256 bits: Φ(x) = erfc(-x/√2)/2, the
// quantile by Newton's steps on MPFR's Φ, the truncated moments by their
// defining formulas (at 256 bits nothing they cancel matters).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <string>
#include <vector>

#include "arithmetic/number_text.h"
#include "mpfr_reference.h"
#include "sheets/characteristic_limits.h"
#include "sheets/normal_distribution.h"
#include "test_support.h"

namespace radon {
namespace {

// An extended value into MPFR exactly, from its image: m 2^(E - 16446), or
// m 2^-16445 for a subnormal.
void Set(mpfr_ptr target, Extended value) {
    mpfr_set_ui(target, static_cast<unsigned long>(value.Significand()), MPFR_RNDN);
    const int biased = value.BiasedExponent();
    mpfr_mul_2si(target, target, biased == 0 ? -16445 : biased - 16446, MPFR_RNDN);
    if (value.IsNegative()) mpfr_neg(target, target, MPFR_RNDN);
}

std::string Text(mpfr_ptr value) {
    char buffer[64];
    mpfr_snprintf(buffer, sizeof buffer, "%.25Re", value);
    return buffer;
}

// |ours - reference| <= 2^relative |reference| + 2^absolute.
::testing::AssertionResult Within(Extended ours, mpfr_ptr reference, long relative,
                                  long absolute = -100000) {
    Big difference;
    Set(difference.Get(), ours);
    mpfr_sub(difference.Get(), difference.Get(), reference, MPFR_RNDN);
    mpfr_abs(difference.Get(), difference.Get(), MPFR_RNDN);
    Big bound;
    mpfr_abs(bound.Get(), reference, MPFR_RNDN);
    mpfr_mul_2si(bound.Get(), bound.Get(), relative, MPFR_RNDN);
    Big floor(1);
    mpfr_mul_2si(floor.Get(), floor.Get(), absolute, MPFR_RNDN);
    mpfr_add(bound.Get(), bound.Get(), floor.Get(), MPFR_RNDN);
    if (mpfr_lessequal_p(difference.Get(), bound.Get())) return ::testing::AssertionSuccess();
    Big ratio;
    mpfr_div(ratio.Get(), difference.Get(), reference, MPFR_RNDN);
    return ::testing::AssertionFailure()
           << "ours " << Hex(ours) << ", MPFR " << Text(reference) << ", off by 2^"
           << (mpfr_zero_p(difference.Get()) ? 0 : mpfr_get_exp(ratio.Get())) << " relative";
}

// Φ⁻¹(p) by Newton's steps on MPFR's Φ from `start`: each doubles the
// correct bits, twelve are far more than 256 bits need from a start to 2^-20.
void ReferenceQuantile(mpfr_ptr target, mpfr_ptr p, Extended start) {
    Set(target, start);
    NewtonQuantile(target, p, 12);
}

// The arguments: both tails far out, both sides of each switch of method
// (|x| = 2, 3, 4, 6, 10), and a grid between.
std::vector<double> Arguments() {
    std::vector<double> x = {-150,       -100,  -60,        -37.5, -20,       -10.5,  -10,
                             -6,         -4,    -3,         -2.1,  -2.000001, -2,     -1.999999,
                             -1.2500001, -1.25, -1.2499999, -1,    -0.5,      -1e-10, 0,
                             1e-300,     1e-10, 0.5,        1,     1.999,     2,      2.5,
                             3,          4,     6,          8.5,   10,        37.5};
    for (int i = -160; i <= 100; ++i) x.push_back(i * 0.0703125 + 0.001);
    return x;
}

TEST(NormalDistributionAgainstMpfr, CdfIsRightToTheFormatsLastBits) {
    for (const double argument : Arguments()) {
        SCOPED_TRACE(NumberToText(argument, 17, 17, '.'));
        Big x(argument), reference;
        ReferenceCdf(reference.Get(), x.Get());
        EXPECT_TRUE(Within(NormalCdf(argument), reference.Get(), -58));
    }
    EXPECT_TRUE(NormalCdf(Extended::QuietNaN()).IsNaN());
    EXPECT_EQ(NormalCdf(Extended::Infinity()), Extended(1));
    EXPECT_TRUE(NormalCdf(-Extended::Infinity()).IsZero());
}

TEST(NormalDistributionAgainstMpfr, QuantileInvertsTheCdfToTheFormatsLastBits) {
    std::vector<Extended> probabilities = {Extended(1) / Extended(20),
                                           Extended(1) / Extended(40),
                                           Extended(39) / Extended(40),
                                           0.02425,
                                           0.0242499999,
                                           0.5000000001,
                                           0.4999999999,
                                           1e-300,
                                           1e-20,
                                           1e-5,
                                           0.3,
                                           0.7,
                                           0.999999,
                                           Extended(1) - Extended(0x1p-60)};
    // Φ(-100) is about 1e-2174: the quantile reaches well past a double's range.
    probabilities.push_back(NormalCdf(-100));
    for (const double argument : Arguments()) {
        const Extended p = NormalCdf(argument);
        if (p > Extended() && p < Extended(1)) probabilities.push_back(p);
    }
    for (const Extended p : probabilities) {
        SCOPED_TRACE(Hex(p));
        const Extended ours = NormalQuantile(p);
        Big probability, reference;
        Set(probability.Get(), p);
        ReferenceQuantile(reference.Get(), probability.Get(), ours);
        EXPECT_TRUE(Within(ours, reference.Get(), -58, -62));
    }
    EXPECT_TRUE(NormalQuantile(0.5).IsZero());
    for (const Extended outside : {Extended(), Extended(1), Extended(-0.5), Extended(2),
                                   Extended::QuietNaN(), Extended::FromBits(1, 0)}) {
        EXPECT_TRUE(NormalQuantile(outside).IsNaN()) << Hex(outside);
    }
}

TEST(NormalDistributionAgainstMpfr, TruncatedMomentsAreRightToTheFormatsLastBits) {
    for (const double argument : Arguments()) {
        SCOPED_TRACE(NumberToText(argument, 17, 17, '.'));
        const TruncatedNormal ours = TruncatedAtZero(argument);
        // mean = z + φ/Φ, variance = 1 - (φ/Φ) mean.
        Big z(argument), ratio, density, mean, variance;
        ReferenceCdf(ratio.Get(), z.Get());
        ReferenceDensity(density.Get(), z.Get());
        mpfr_div(ratio.Get(), density.Get(), ratio.Get(), MPFR_RNDN);
        mpfr_add(mean.Get(), z.Get(), ratio.Get(), MPFR_RNDN);
        mpfr_mul(variance.Get(), ratio.Get(), mean.Get(), MPFR_RNDN);
        mpfr_ui_sub(variance.Get(), 1, variance.Get(), MPFR_RNDN);
        EXPECT_TRUE(Within(ours.mean, mean.Get(), -58)) << "mean";
        EXPECT_TRUE(Within(ours.variance, variance.Get(), -56)) << "variance";
        Big cdf;
        ReferenceCdf(cdf.Get(), z.Get());
        EXPECT_TRUE(Within(ours.cdf, cdf.Get(), -58)) << "cdf";
    }
    for (const double outside : {-150.5, -1e300}) {
        EXPECT_TRUE(TruncatedAtZero(outside).mean.IsNaN()) << outside;
    }
}

TEST(NormalDistributionAgainstMpfr, TheLimitsQuantileIsPhiInverseOf95Percent) {
    Big p, reference;
    mpfr_set_ui(p.Get(), 95, MPFR_RNDN);
    mpfr_div_ui(p.Get(), p.Get(), 100, MPFR_RNDN);
    ReferenceQuantile(reference.Get(), p.Get(), Extended(1.6));
    EXPECT_TRUE(Within(LimitQuantile(), reference.Get(), -60));
    // The double nearest the value MPFR gives.
    EXPECT_EQ(RoundToDouble(LimitQuantile()), mpfr_get_d(reference.Get(), MPFR_RNDN));
}

}  // namespace
}  // namespace radon
