// Φ, Φ⁻¹, the water's characteristic limits, the best estimate and the
// coverage interval on every platform (the cross and WebAssembly suites run
// this too) against decimal references: each value below is mpmath's at 200
// digits (ncdf, √2 erfinv(2p - 1), which needs them for a tiny p, findroot
// for p = 1e-300, the best estimate's formulas as ISO 11929-1 writes them),
// cut to 20 to 25 digits.
// Natively, normal_distribution_mpfr_test checks a far larger grid.
#include "sheets/normal_distribution.h"

#include <gtest/gtest.h>

#include <string>

#include "arithmetic/number_text.h"
#include "sheets/characteristic_limits.h"
#include "test_support.h"

namespace radon {
namespace {

Extended Decimal(const char* text) { return TextToNumber(text, '.'); }

Extended Magnitude(Extended value) { return value.IsNegative() ? -value : value; }

// |ours - reference| <= 2^exponent |reference| (+ 2^-64 for a reference of 0).
::testing::AssertionResult Near(Extended ours, const char* reference, int exponent) {
    const Extended expected = Decimal(reference);
    const Extended bound =
        Magnitude(expected) *
            Extended::FromBits(Extended::IntegerBit, static_cast<std::uint16_t>(16383 + exponent)) +
        Extended::FromBits(Extended::IntegerBit, 16383 - 64);
    if (Magnitude(ours - expected) <= bound) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "ours " << Hex(ours) << " = " << NumberToText(RoundToDouble(ours), 17, 17, '.')
           << ", reference " << reference;
}

TEST(NormalDistribution, CdfAndQuantileMatchTheReferenceInBothTails) {
    const struct {
        const char *x, *cdf;
    } cdfs[] = {
        {"-37.5", "4.605353009581954843827969e-308"},
        {"-10", "7.619853024160526065973343e-24"},
        {"-3", "0.001349898031630094526651815"},
        {"-1.5", "0.06680720126885806600449404"},
        {"0", "0.5"},
        {"0.5", "0.6914624612740131036377046"},
        {"2.5", "0.9937903346742238648330219"},
        {"8", "0.9999999999999993779039426"},
    };
    for (const auto& row : cdfs)
        EXPECT_TRUE(Near(NormalCdf(Decimal(row.x)), row.cdf, -58)) << row.x;

    const struct {
        const char *p, *quantile;
    } quantiles[] = {
        {"1e-300", "-37.04709629936119923722296"}, {"1e-10", "-6.361340902404056204695376"},
        {"0.025", "-1.959963984540054235524594"},  {"0.05", "-1.644853626951472714863849"},
        {"0.3", "-0.5244005127080407840382893"},   {"0.975", "1.959963984540054235524594"},
    };
    for (const auto& row : quantiles) {
        EXPECT_TRUE(Near(NormalQuantile(Decimal(row.p)), row.quantile, -58)) << row.p;
    }
    EXPECT_TRUE(Near(LimitQuantile(), "1.644853626951472714863849", -60));
    EXPECT_EQ(RoundToDouble(LimitQuantile()), 1.6448536269514726);
}

TEST(CharacteristicLimitsOfTheWater, TheDetectionLimitWidensByTheConversionsUncertainty) {
    // w = 0.0015: y* = 0.075 always; y# = 0.15 / (1 - k² u_rel²(w)).
    // The exponent: 1/(1 - k² u_rel²(w)) magnifies the rounding of the
    // inputs and of k (within 2^-60) near k u_rel(w) = 1, 3e4 times (2^15)
    // at 0.99998.
    const struct {
        const char *relativeVariance, *detectionLimit;
        int exponent;
    } cases[] = {
        {"0", "0.15", -62},
        {"0.01", "0.1541711679423671630242924", -60},   // u_rel(w) = 10 %
        {"0.04", "0.1682032478467775000086597", -60},   // 20 %
        {"0.3696", "4817.053705825802019742623", -44},  // k u_rel(w) = 0.99998
    };
    for (const auto& row : cases) {
        const WaterLimits limits =
            WaterLimitsOf(Decimal("0.0015"), Decimal(row.relativeVariance), 50, 100);
        EXPECT_TRUE(Near(limits.decisionThreshold, "0.075", -62));
        ASSERT_TRUE(limits.detectionLimit.has_value()) << row.relativeVariance;
        EXPECT_TRUE(Near(*limits.detectionLimit, row.detectionLimit, row.exponent))
            << row.relativeVariance;
    }
    // k u_rel(w) = 1.00012: no detection limit.
    EXPECT_FALSE(WaterLimitsOf(Decimal("0.0015"), Decimal("0.3697"), 50, 100).detectionLimit);
}

// ISO 11929-1's definitions solved by fixed-point iteration (mpmath, 50
// digits), independently of the closed form: a counting reading (background
// 0.12 s⁻¹ over 36 000 s, gross over 3600 s, 250 Bq/m³ per s⁻¹) has x* = k
// ũ(0) and x# = x* + k ũ(x#); with w = 0.0016 and u_rel(w) = 15 %, y* = k
// ũ(0) and y# = y* + k ũ(y#) for ũ²(ỹ) = w² ũ²(ỹ/w) + ỹ² u_rel²(w).
TEST(CharacteristicLimitsOfTheWater, TheClosedFormIsTheDefinitionsFixedPoint) {
    const WaterLimits limits = WaterLimitsOf(Decimal("0.0016"), Decimal("0.0225"),
                                             Decimal("2.49002083303908491272333289091"),
                                             Decimal("5.16792662816812917038229302297"));
    EXPECT_TRUE(Near(limits.decisionThreshold, "0.00398403333286253586035733262546", -60));
    ASSERT_TRUE(limits.detectionLimit.has_value());
    EXPECT_TRUE(Near(*limits.detectionLimit, "0.00880466413705303789432142055808", -58));
}

TEST(CharacteristicLimitsOfTheWater, BestEstimateAndCoverageIntervalKeepAResultPhysical) {
    const struct {
        const char *y, *u, *estimate, *uncertainty, *lower, *upper;
    } cases[] = {
        {"10", "1", "10", "1", "8.0400360154599457645", "11.959963984540054236"},
        {"0.3", "0.2", "0.32775795009177015124", "0.17578996324924740162",
         "0.032017653002729694569", "0.69787533912845614795"},
        {"0", "0.5", "0.39894228040143267794", "0.30140513749454348714", "0.015668991010713292833",
         "1.1207013638024726875"},
        {"-1", "0.5", "0.18660776641142043365", "0.16902595985090667179",
         "0.0053234933358023700607", "0.62705196046825956679"},
        {"-12", "1", "0.082214175254284329819", "0.081674514604286840085",
         "0.0020952804807306671152", "0.30157584944552179023"},
        {"1e6", "2e4", "1e6", "2e4", "960800.72030919891529", "1039199.2796908010847"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.y) + " ± " + row.u);
        const BestEstimate best = BestEstimateOf(Decimal(row.y), Decimal(row.u));
        EXPECT_TRUE(Near(best.estimate, row.estimate, -56));
        EXPECT_TRUE(Near(best.uncertainty, row.uncertainty, -54));
        // The lower bound is a small difference of y and u Φ⁻¹: a few bits fewer.
        EXPECT_TRUE(Near(best.coverageLower, row.lower, -50));
        EXPECT_TRUE(Near(best.coverageUpper, row.upper, -56));
    }
    // Without an uncertainty: the result where it is above zero, else zero.
    const BestEstimate exact = BestEstimateOf(2, 0);
    EXPECT_EQ(exact.estimate, Extended(2));
    EXPECT_EQ(exact.coverageLower, Extended(2));
    EXPECT_TRUE(BestEstimateOf(-2, 0).estimate.IsZero());
    EXPECT_THROW(BestEstimateOf(-101, 1), Exception);
    EXPECT_NO_THROW(BestEstimateOf(-100, 1));
}

}  // namespace
}  // namespace radon
