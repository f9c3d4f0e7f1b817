// The decay factor and the standard uncertainty against GNU MPFR evaluating
// the same model at 256 bits from the same window numbers, and every text of
// the shared cases against the text of MPFR's value.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <string>

#include "arithmetic/number_text.h"
#include "calculation/calculation.h"
#include "long_double_reference.h"
#include "mpfr_reference.h"
#include "sample_evaluation_cases.h"
#include "sheets/sample_evaluation.h"
#include "test_support.h"

namespace radon {
namespace {

// Our results carry the rounding of ln 2 and of a few dozen operations in the
// 64-bit format, some amplified by the exponent of e^(λΔt) (about 66 after a
// year): 2^-54 relative leaves them that, and is 2^-1 of a double's last bit.
constexpr long ToleranceExponent = -54;

// D = e^(ln 2 * Δt / 330 350.4 s), the decay over `elapsed` seconds.
template <typename Seconds>
void ReferenceDecay(mpfr_ptr decay, Seconds elapsed) {
    Big halfLife;
    mpfr_set_str(halfLife.Get(), "330350.4", 10, MPFR_RNDN);
    mpfr_const_log2(decay, MPFR_RNDN);
    mpfr_mul_si(decay, decay, static_cast<long>(elapsed), MPFR_RNDN);
    mpfr_div(decay, decay, halfLife.Get(), MPFR_RNDN);
    mpfr_exp(decay, decay, MPFR_RNDN);
}

// An uncertainty text of the cases: "" -> 0, "2" -> 2, "4 %" -> 4 % of |of|.
void ReadUncertainty(mpfr_ptr target, const std::string& text, double of) {
    if (text.empty()) {
        mpfr_set_zero(target, 1);
        return;
    }
    const bool relative = text.back() == '%';
    // The cases write plain decimals, which MPFR reads exactly enough.
    mpfr_set_str(
        target,
        relative ? text.substr(0, text.find(' ')).substr(0, text.find('%')).c_str() : text.c_str(),
        10, MPFR_RNDN);
    // As the program reads it: the text's nearest double.
    mpfr_set_d(target, mpfr_get_d(target, MPFR_RNDN), MPFR_RNDN);
    if (relative) {
        mpfr_mul_d(target, target, of < 0 ? -of : of, MPFR_RNDN);
        mpfr_div_ui(target, target, 100, MPFR_RNDN);
    }
}

// |ours - reference| <= 2^ToleranceExponent * |reference|; ours goes into
// MPFR exactly, by way of the hardware's own 80-bit format.
::testing::AssertionResult WithinTolerance(const char* name, Extended ours, mpfr_ptr reference,
                                           long toleranceExponent = ToleranceExponent) {
    Big difference;
    mpfr_set_ld(difference.Get(), ToHardware(ours), MPFR_RNDN);
    mpfr_sub(difference.Get(), difference.Get(), reference, MPFR_RNDN);
    mpfr_abs(difference.Get(), difference.Get(), MPFR_RNDN);
    Big bound;
    mpfr_abs(bound.Get(), reference, MPFR_RNDN);
    mpfr_mul_2si(bound.Get(), bound.Get(), toleranceExponent, MPFR_RNDN);
    if (mpfr_lessequal_p(difference.Get(), bound.Get())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << name << ": ours " << NumberToText(RoundToDouble(ours), 18, 18, '.') << " ("
           << Hex(ours) << "), MPFR " << NumberToText(mpfr_get_d(reference, MPFR_RNDN), 18, 18, '.')
           << ", off by 2^" << mpfr_get_exp(difference.Get()) - mpfr_get_exp(reference)
           << " relative";
}

TEST(SampleEvaluationAgainstMpfr, DecayAndUncertaintyAgreeToTheLastBitsOfTheFormat) {
#ifndef RADON_HAVE_HARDWARE_EXTENDED
    GTEST_SKIP() << "needs the hardware's 80-bit format to hand values to MPFR";
#else
    for (const EvaluationCase& row : EvaluationCases) {
        SCOPED_TRACE(row.name);
        const SampleInputs inputs = InputsOf(row, 0);
        const SampleResult ours = EvaluateSample(inputs, '.');

        CalculationTexts texts = inputs.texts;
        const CalculationValues v = Calculate(texts, '.');

        Big decay;
        ReferenceDecay(decay.Get(), row.elapsed);

        // The five sensitivities times their uncertainties, squared and summed.
        Big scale(1000);  // 1000 c
        mpfr_mul_d(scale.Get(), scale.Get(), v.correction, MPFR_RNDN);
        Big sum;
        mpfr_set_zero(sum.Get(), 1);
        const auto add = [&](mpfr_ptr sensitivity, const char* uncertainty, double of) {
            Big u;
            ReadUncertainty(u.Get(), uncertainty, of);
            mpfr_mul(sensitivity, sensitivity, u.Get(), MPFR_RNDN);
            mpfr_sqr(sensitivity, sensitivity, MPFR_RNDN);
            mpfr_add(sum.Get(), sum.Get(), sensitivity, MPFR_RNDN);
        };
        {
            Big byAirConcentration(v.conversionFactor);  // F / (1000 c)
            mpfr_div(byAirConcentration.Get(), byAirConcentration.Get(), scale.Get(), MPFR_RNDN);
            add(byAirConcentration.Get(), row.uAirConcentration, v.airConcentration);
        }
        {
            Big byAirVolume(v.airConcentration);  // Ca / (1000 c Vw)
            mpfr_div(byAirVolume.Get(), byAirVolume.Get(), scale.Get(), MPFR_RNDN);
            mpfr_div_d(byAirVolume.Get(), byAirVolume.Get(), v.waterVolume, MPFR_RNDN);
            add(byAirVolume.Get(), row.uAirVolume, v.airVolume);
        }
        {
            Big byWaterVolume(v.airConcentration);  // -Ca Va / (1000 c Vw²)
            mpfr_mul_d(byWaterVolume.Get(), byWaterVolume.Get(), v.airVolume, MPFR_RNDN);
            mpfr_div(byWaterVolume.Get(), byWaterVolume.Get(), scale.Get(), MPFR_RNDN);
            mpfr_div_d(byWaterVolume.Get(), byWaterVolume.Get(), v.waterVolume, MPFR_RNDN);
            mpfr_div_d(byWaterVolume.Get(), byWaterVolume.Get(), v.waterVolume, MPFR_RNDN);
            add(byWaterVolume.Get(), row.uWaterVolume, v.waterVolume);
        }
        {
            Big byTemperature(-v.waterTemperature);  // -(0.425/20) e^(-T/20) Ca / (1000 c)
            mpfr_div_ui(byTemperature.Get(), byTemperature.Get(), 20, MPFR_RNDN);
            mpfr_exp(byTemperature.Get(), byTemperature.Get(), MPFR_RNDN);
            Big amplitude;
            mpfr_set_str(amplitude.Get(), "0.02125", 10, MPFR_RNDN);
            mpfr_mul(byTemperature.Get(), byTemperature.Get(), amplitude.Get(), MPFR_RNDN);
            mpfr_mul_d(byTemperature.Get(), byTemperature.Get(), v.airConcentration, MPFR_RNDN);
            mpfr_div(byTemperature.Get(), byTemperature.Get(), scale.Get(), MPFR_RNDN);
            add(byTemperature.Get(), row.uWaterTemperature, v.waterTemperature);
        }
        {
            Big byCorrection(v.waterConcentration);  // -Cw / c
            mpfr_div_d(byCorrection.Get(), byCorrection.Get(), v.correction, MPFR_RNDN);
            add(byCorrection.Get(), row.uCorrection, v.correction);
        }
        Big uncertainty;
        mpfr_sqrt(uncertainty.Get(), sum.Get(), MPFR_RNDN);
        mpfr_mul(uncertainty.Get(), uncertainty.Get(), decay.Get(), MPFR_RNDN);
        Big atSampling(v.waterConcentration);
        mpfr_mul(atSampling.Get(), atSampling.Get(), decay.Get(), MPFR_RNDN);
        Big picocuries;
        mpfr_mul_ui(picocuries.Get(), atSampling.Get(), 1000, MPFR_RNDN);
        mpfr_div_ui(picocuries.Get(), picocuries.Get(), 37, MPFR_RNDN);

        EXPECT_TRUE(WithinTolerance("D", ours.decayFactor, decay.Get()));
        EXPECT_TRUE(WithinTolerance("Cs", ours.concentration, atSampling.Get()));
        EXPECT_TRUE(WithinTolerance("u(Cs)", ours.standardUncertainty, uncertainty.Get()));
        EXPECT_TRUE(WithinTolerance("pCi/L", ours.picocuriesPerLitre, picocuries.Get()));

        // The checked-in texts are MPFR's values written as the program writes.
        const auto text = [](mpfr_ptr value, int precision, int decimals) {
            return NumberToText(mpfr_get_d(value, MPFR_RNDN), precision, decimals, '.');
        };
        Big expanded;
        mpfr_mul_ui(expanded.Get(), uncertainty.Get(), 2, MPFR_RNDN);
        EXPECT_EQ(text(decay.Get(), 15, 5), row.decayFactor);
        EXPECT_EQ(text(atSampling.Get(), 15, 3), row.atSampling);
        EXPECT_EQ(text(uncertainty.Get(), 15, 3), row.standardUncertainty);
        EXPECT_EQ(text(expanded.Get(), 15, 3), row.expandedUncertainty);
        EXPECT_EQ(text(picocuries.Get(), 15, 3), row.picocuries);
    }
#endif
}

// Φ⁻¹(p) by Newton's steps on MPFR's Φ from `start`: forty, far more than
// 256 bits need from a start within a tenth or so.
void ReferenceQuantile(mpfr_ptr target, mpfr_srcptr p, double start) {
    mpfr_set_d(target, start, MPFR_RNDN);
    NewtonQuantile(target, p, 40);
}

void ReferenceLimitQuantile(mpfr_ptr k) {
    Big p(95);
    mpfr_div_ui(p.Get(), p.Get(), 100, MPFR_RNDN);
    ReferenceQuantile(k, p.Get(), 1.6);
}

// The reading's limits x*, x# become the water's with w = F D / (1000 c):
// y* = w x*, y# = w x# / (1 - k² u_rel²(w)), u_rel²(w) = u_rel²(F) +
// u_rel²(c) from the case's uncertainties of Va, Vw, T and c.
TEST(SampleEvaluationAgainstMpfr, CharacteristicLimitsAgreeToTheLastBitsOfTheFormat) {
#ifndef RADON_HAVE_HARDWARE_EXTENDED
    GTEST_SKIP() << "needs the hardware's 80-bit format to hand values to MPFR";
#else
    Big k;
    ReferenceLimitQuantile(k.Get());
    // A threshold and a limit as monitors state them, and one of many digits.
    const double readings[][2] = {{35.7, 71.3}, {0, 1e-3}, {123456.789, 9.87654321e12}};
    for (const EvaluationCase& row : EvaluationCases) {
        for (const auto& reading : readings) {
            SCOPED_TRACE(std::string(row.name) + ", DT* " + NumberToText(reading[0], 18, 18, '.'));
            SampleInputs inputs = InputsOf(row, 0);
            inputs.decisionThreshold = reading[0];
            inputs.detectionLimit = reading[1];
            const SampleResult ours = EvaluateSample(inputs, '.');

            CalculationTexts texts = inputs.texts;
            const CalculationValues v = Calculate(texts, '.');
            Big decay;
            ReferenceDecay(decay.Get(), row.elapsed);

            // u_rel²(F) = ((u(Va)/Vw)² + (Va u(Vw)/Vw²)² + (0.02125 e^(-T/20) u(T))²) / F²
            Big variance, term, u;
            mpfr_set_zero(variance.Get(), 1);
            ReadUncertainty(u.Get(), row.uAirVolume, v.airVolume);
            mpfr_div_d(term.Get(), u.Get(), v.waterVolume, MPFR_RNDN);
            mpfr_sqr(term.Get(), term.Get(), MPFR_RNDN);
            mpfr_add(variance.Get(), variance.Get(), term.Get(), MPFR_RNDN);
            ReadUncertainty(u.Get(), row.uWaterVolume, v.waterVolume);
            mpfr_mul_d(term.Get(), u.Get(), v.airVolume, MPFR_RNDN);
            mpfr_div_d(term.Get(), term.Get(), v.waterVolume, MPFR_RNDN);
            mpfr_div_d(term.Get(), term.Get(), v.waterVolume, MPFR_RNDN);
            mpfr_sqr(term.Get(), term.Get(), MPFR_RNDN);
            mpfr_add(variance.Get(), variance.Get(), term.Get(), MPFR_RNDN);
            ReadUncertainty(u.Get(), row.uWaterTemperature, v.waterTemperature);
            mpfr_set_d(term.Get(), -v.waterTemperature, MPFR_RNDN);
            mpfr_div_ui(term.Get(), term.Get(), 20, MPFR_RNDN);
            mpfr_exp(term.Get(), term.Get(), MPFR_RNDN);
            mpfr_mul(term.Get(), term.Get(), u.Get(), MPFR_RNDN);
            mpfr_mul_ui(term.Get(), term.Get(), 2125, MPFR_RNDN);
            mpfr_div_ui(term.Get(), term.Get(), 100000, MPFR_RNDN);
            mpfr_sqr(term.Get(), term.Get(), MPFR_RNDN);
            mpfr_add(variance.Get(), variance.Get(), term.Get(), MPFR_RNDN);
            mpfr_div_d(variance.Get(), variance.Get(), v.conversionFactor, MPFR_RNDN);
            mpfr_div_d(variance.Get(), variance.Get(), v.conversionFactor, MPFR_RNDN);
            ReadUncertainty(u.Get(), row.uCorrection, v.correction);
            mpfr_div_d(term.Get(), u.Get(), v.correction, MPFR_RNDN);
            mpfr_sqr(term.Get(), term.Get(), MPFR_RNDN);
            mpfr_add(variance.Get(), variance.Get(), term.Get(), MPFR_RNDN);
            // 1 - k² u_rel²(w)
            Big shrink;
            mpfr_sqr(shrink.Get(), k.Get(), MPFR_RNDN);
            mpfr_mul(shrink.Get(), shrink.Get(), variance.Get(), MPFR_RNDN);
            mpfr_ui_sub(shrink.Get(), 1, shrink.Get(), MPFR_RNDN);

            const auto water = [&](double limit, mpfr_ptr target) {
                mpfr_set_d(target, limit, MPFR_RNDN);
                mpfr_mul_d(target, target, v.conversionFactor, MPFR_RNDN);
                mpfr_div_ui(target, target, 1000, MPFR_RNDN);
                mpfr_div_d(target, target, v.correction, MPFR_RNDN);
                mpfr_mul(target, target, decay.Get(), MPFR_RNDN);
            };
            Big threshold;
            Big limit;
            water(reading[0], threshold.Get());
            water(reading[1], limit.Get());
            mpfr_div(limit.Get(), limit.Get(), shrink.Get(), MPFR_RNDN);
            ASSERT_TRUE(ours.decisionThreshold && ours.detectionLimit);
            if (reading[0] == 0) {
                EXPECT_TRUE(ours.decisionThreshold->IsZero());
            } else {
                EXPECT_TRUE(WithinTolerance("DT", *ours.decisionThreshold, threshold.Get()));
            }
            EXPECT_TRUE(WithinTolerance("DL", *ours.detectionLimit, limit.Get()));
            EXPECT_EQ(ours.decisionThresholdText,
                      NumberToText(mpfr_get_d(threshold.Get(), MPFR_RNDN), 15, 3, '.'));
            EXPECT_EQ(ours.detectionLimitText,
                      NumberToText(mpfr_get_d(limit.Get(), MPFR_RNDN), 15, 3, '.'));
        }
    }
#endif
}

// The best estimate and the coverage interval of every case's result y
// with its u, by ISO 11929-1's formulas in MPFR: ω = Φ(y/u), ŷ = y + u φ(y/u)
// / ω, u²(ŷ) = u² - (ŷ - y) ŷ, y - u Φ⁻¹(ω (1 - γ/2)), y + u Φ⁻¹(1 - ω γ/2).
TEST(SampleEvaluationAgainstMpfr, BestEstimateAndCoverageIntervalAgreeToTheLastBits) {
#ifndef RADON_HAVE_HARDWARE_EXTENDED
    GTEST_SKIP() << "needs the hardware's 80-bit format to hand values to MPFR";
#else
    for (const EvaluationCase& row : EvaluationCases) {
        SCOPED_TRACE(row.name);
        SampleInputs inputs = InputsOf(row, 0);
        inputs.withBestEstimate = true;
        const SampleResult ours = EvaluateSample(inputs, '.');
        ASSERT_TRUE(ours.bestEstimate.has_value());
        // y and u as ours (checked above against MPFR's own).
        Big y, u, z, omega, density, estimate, uncertainty, lower, upper, p;
        mpfr_set_ld(y.Get(), ToHardware(ours.concentration), MPFR_RNDN);
        mpfr_set_ld(u.Get(), ToHardware(ours.standardUncertainty), MPFR_RNDN);
        mpfr_div(z.Get(), y.Get(), u.Get(), MPFR_RNDN);
        ReferenceCdf(omega.Get(), z.Get());
        ReferenceDensity(density.Get(), z.Get());
        mpfr_mul(estimate.Get(), u.Get(), density.Get(), MPFR_RNDN);
        mpfr_div(estimate.Get(), estimate.Get(), omega.Get(), MPFR_RNDN);
        mpfr_add(estimate.Get(), estimate.Get(), y.Get(), MPFR_RNDN);
        mpfr_sub(uncertainty.Get(), estimate.Get(), y.Get(), MPFR_RNDN);
        mpfr_mul(uncertainty.Get(), uncertainty.Get(), estimate.Get(), MPFR_RNDN);
        mpfr_sqr(lower.Get(), u.Get(), MPFR_RNDN);
        mpfr_sub(uncertainty.Get(), lower.Get(), uncertainty.Get(), MPFR_RNDN);
        mpfr_sqrt(uncertainty.Get(), uncertainty.Get(), MPFR_RNDN);
        const double zValue = mpfr_get_d(z.Get(), MPFR_RNDN);
        // Starts on the root's side where Newton's steps move straight to it.
        const double lowerStart = zValue < 0 ? zValue - 0.05 : 1;
        const double upperStart = zValue < 0 ? 0.3 - zValue : 1.96;
        mpfr_mul_ui(p.Get(), omega.Get(), 39, MPFR_RNDN);
        mpfr_div_ui(p.Get(), p.Get(), 40, MPFR_RNDN);
        ReferenceQuantile(lower.Get(), p.Get(), lowerStart);
        mpfr_mul(lower.Get(), lower.Get(), u.Get(), MPFR_RNDN);
        mpfr_sub(lower.Get(), y.Get(), lower.Get(), MPFR_RNDN);
        mpfr_div_ui(p.Get(), omega.Get(), 40, MPFR_RNDN);
        mpfr_ui_sub(p.Get(), 1, p.Get(), MPFR_RNDN);
        ReferenceQuantile(upper.Get(), p.Get(), upperStart);
        mpfr_mul(upper.Get(), upper.Get(), u.Get(), MPFR_RNDN);
        mpfr_add(upper.Get(), y.Get(), upper.Get(), MPFR_RNDN);

        EXPECT_TRUE(WithinTolerance("ŷ", ours.bestEstimate->estimate, estimate.Get()));
        EXPECT_TRUE(WithinTolerance("u(ŷ)", ours.bestEstimate->uncertainty, uncertainty.Get()));
        EXPECT_TRUE(WithinTolerance("upper", ours.bestEstimate->coverageUpper, upper.Get()));
        // The lower bound of a result far below zero is a small difference
        // (y - u Φ⁻¹ with Φ⁻¹ ~ y/u): its relative error is the quantile's
        // times about (y/u)² / 0.025.
        EXPECT_TRUE(WithinTolerance("lower", ours.bestEstimate->coverageLower, lower.Get(),
                                    zValue < -2 ? -50 : ToleranceExponent));
        const auto text = [](mpfr_ptr value) {
            return NumberToText(mpfr_get_d(value, MPFR_RNDN), 15, 3, '.');
        };
        EXPECT_EQ(ours.bestEstimateText, text(estimate.Get()));
        EXPECT_EQ(ours.bestEstimateUncertaintyText, text(uncertainty.Get()));
        EXPECT_EQ(ours.coverageLowerText, text(lower.Get()));
        EXPECT_EQ(ours.coverageUpperText, text(upper.Get()));
    }
#endif
}

}  // namespace
}  // namespace radon
