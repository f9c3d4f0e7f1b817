// The decay factor and the standard uncertainty against GNU MPFR evaluating
// the same model at 256 bits from the same window numbers, and every text of
// the shared cases against the text of MPFR's value.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <string>

#include "calculation/calculation.h"
#include "calculation/number_text.h"
#include "calculation/sample_evaluation.h"
#include "long_double_reference.h"
#include "sample_evaluation_cases.h"
#include "test_support.h"

namespace radon {
namespace {

constexpr mpfr_prec_t ReferencePrecision = 256;
// Our results carry the rounding of ln 2 and of a few dozen operations in the
// 64-bit format, some amplified by the exponent of e^(λΔt) (about 66 after a
// year): 2^-54 relative leaves them that, and is 2^-1 of a double's last bit.
constexpr long ToleranceExponent = -54;

class Big {
public:
    Big() { mpfr_init2(value_, ReferencePrecision); }
    explicit Big(double value) : Big() { mpfr_set_d(value_, value, MPFR_RNDN); }
    ~Big() { mpfr_clear(value_); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    mpfr_ptr get() { return value_; }
    double ToDouble() { return mpfr_get_d(value_, MPFR_RNDN); }

private:
    mpfr_t value_;
};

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
::testing::AssertionResult WithinTolerance(const char* name, Extended ours, mpfr_ptr reference) {
    Big difference;
    mpfr_set_ld(difference.get(), ToHardware(ours), MPFR_RNDN);
    mpfr_sub(difference.get(), difference.get(), reference, MPFR_RNDN);
    mpfr_abs(difference.get(), difference.get(), MPFR_RNDN);
    Big bound;
    mpfr_abs(bound.get(), reference, MPFR_RNDN);
    mpfr_mul_2si(bound.get(), bound.get(), ToleranceExponent, MPFR_RNDN);
    if (mpfr_lessequal_p(difference.get(), bound.get())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << name << ": ours " << NumberToText(RoundToDouble(ours), 18, 18, '.') << " ("
           << Hex(ours) << "), MPFR " << NumberToText(mpfr_get_d(reference, MPFR_RNDN), 18, 18, '.')
           << ", off by 2^" << mpfr_get_exp(difference.get()) - mpfr_get_exp(reference)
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

        // D = e^(ln 2 * Δt / 330 350.4)
        Big decay;
        Big halfLife;
        mpfr_set_str(halfLife.get(), "330350.4", 10, MPFR_RNDN);
        mpfr_const_log2(decay.get(), MPFR_RNDN);
        mpfr_mul_si(decay.get(), decay.get(), static_cast<long>(row.elapsed), MPFR_RNDN);
        mpfr_div(decay.get(), decay.get(), halfLife.get(), MPFR_RNDN);
        mpfr_exp(decay.get(), decay.get(), MPFR_RNDN);

        // The five sensitivities times their uncertainties, squared and summed.
        Big scale(1000);  // 1000 c
        mpfr_mul_d(scale.get(), scale.get(), v.correction, MPFR_RNDN);
        Big sum;
        mpfr_set_zero(sum.get(), 1);
        const auto add = [&](mpfr_ptr sensitivity, const char* uncertainty, double of) {
            Big u;
            ReadUncertainty(u.get(), uncertainty, of);
            mpfr_mul(sensitivity, sensitivity, u.get(), MPFR_RNDN);
            mpfr_sqr(sensitivity, sensitivity, MPFR_RNDN);
            mpfr_add(sum.get(), sum.get(), sensitivity, MPFR_RNDN);
        };
        {
            Big byAirConcentration(v.conversionFactor);  // F / (1000 c)
            mpfr_div(byAirConcentration.get(), byAirConcentration.get(), scale.get(), MPFR_RNDN);
            add(byAirConcentration.get(), row.uAirConcentration, v.airConcentration);
        }
        {
            Big byAirVolume(v.airConcentration);  // Ca / (1000 c Vw)
            mpfr_div(byAirVolume.get(), byAirVolume.get(), scale.get(), MPFR_RNDN);
            mpfr_div_d(byAirVolume.get(), byAirVolume.get(), v.waterVolume, MPFR_RNDN);
            add(byAirVolume.get(), row.uAirVolume, v.airVolume);
        }
        {
            Big byWaterVolume(v.airConcentration);  // -Ca Va / (1000 c Vw²)
            mpfr_mul_d(byWaterVolume.get(), byWaterVolume.get(), v.airVolume, MPFR_RNDN);
            mpfr_div(byWaterVolume.get(), byWaterVolume.get(), scale.get(), MPFR_RNDN);
            mpfr_div_d(byWaterVolume.get(), byWaterVolume.get(), v.waterVolume, MPFR_RNDN);
            mpfr_div_d(byWaterVolume.get(), byWaterVolume.get(), v.waterVolume, MPFR_RNDN);
            add(byWaterVolume.get(), row.uWaterVolume, v.waterVolume);
        }
        {
            Big byTemperature(-v.waterTemperature);  // -(0.425/20) e^(-T/20) Ca / (1000 c)
            mpfr_div_ui(byTemperature.get(), byTemperature.get(), 20, MPFR_RNDN);
            mpfr_exp(byTemperature.get(), byTemperature.get(), MPFR_RNDN);
            Big amplitude;
            mpfr_set_str(amplitude.get(), "0.02125", 10, MPFR_RNDN);
            mpfr_mul(byTemperature.get(), byTemperature.get(), amplitude.get(), MPFR_RNDN);
            mpfr_mul_d(byTemperature.get(), byTemperature.get(), v.airConcentration, MPFR_RNDN);
            mpfr_div(byTemperature.get(), byTemperature.get(), scale.get(), MPFR_RNDN);
            add(byTemperature.get(), row.uWaterTemperature, v.waterTemperature);
        }
        {
            Big byCorrection(v.waterConcentration);  // -Cw / c
            mpfr_div_d(byCorrection.get(), byCorrection.get(), v.correction, MPFR_RNDN);
            add(byCorrection.get(), row.uCorrection, v.correction);
        }
        Big uncertainty;
        mpfr_sqrt(uncertainty.get(), sum.get(), MPFR_RNDN);
        mpfr_mul(uncertainty.get(), uncertainty.get(), decay.get(), MPFR_RNDN);
        Big atSampling(v.waterConcentration);
        mpfr_mul(atSampling.get(), atSampling.get(), decay.get(), MPFR_RNDN);
        Big picocuries;
        mpfr_mul_ui(picocuries.get(), atSampling.get(), 1000, MPFR_RNDN);
        mpfr_div_ui(picocuries.get(), picocuries.get(), 37, MPFR_RNDN);

        EXPECT_TRUE(WithinTolerance("D", ours.decayFactor, decay.get()));
        EXPECT_TRUE(WithinTolerance("Cs", ours.concentration, atSampling.get()));
        EXPECT_TRUE(WithinTolerance("u(Cs)", ours.standardUncertainty, uncertainty.get()));
        EXPECT_TRUE(WithinTolerance("pCi/L", ours.picocuriesPerLitre, picocuries.get()));

        // The checked-in texts are MPFR's values written as the program writes.
        const auto text = [](mpfr_ptr value, int precision, int decimals) {
            return NumberToText(mpfr_get_d(value, MPFR_RNDN), precision, decimals, '.');
        };
        Big expanded;
        mpfr_mul_ui(expanded.get(), uncertainty.get(), 2, MPFR_RNDN);
        EXPECT_EQ(text(decay.get(), 7, 5), row.decayFactor);
        EXPECT_EQ(text(atSampling.get(), 7, 3), row.atSampling);
        EXPECT_EQ(text(uncertainty.get(), 7, 3), row.standardUncertainty);
        EXPECT_EQ(text(expanded.get(), 7, 3), row.expandedUncertainty);
        EXPECT_EQ(text(picocuries.get(), 7, 3), row.picocuries);
    }
#endif
}

}  // namespace
}  // namespace radon
