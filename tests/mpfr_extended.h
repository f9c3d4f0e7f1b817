#pragma once

// The x87 format in GNU MPFR, for the tests that hold the software extended
// arithmetic against it: values in and out exactly, results rounded into the
// format's range with its subnormals, and a fixture that sets that range.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>

#include "arithmetic/extended.h"
#include "mpfr_number.h"

namespace radon {

// MPFR's numbers are 0.m * 2^e: the x87 format's largest value is just below
// 2^16384, its smallest subnormal 2^-16445.
inline constexpr mpfr_exp_t ExtendedEmax = 16384;
inline constexpr mpfr_exp_t ExtendedEmin = -16444;
inline constexpr mpfr_prec_t ExtendedPrecision = 64;
inline constexpr int ExtendedEncodingOffset = 16383 + 63;

using Mpfr = MpfrNumber<ExtendedPrecision>;

// An extended value into MPFR, exactly: significand * 2^exponent.
inline void Load(mpfr_ptr target, Extended value) {
    const int biased = value.BiasedExponent();
    mpz_t significand;
    mpz_init(significand);
    const std::uint64_t bits = value.Significand();
    mpz_import(significand, 1, 1, sizeof bits, 0, 0, &bits);
    mpfr_set_z_2exp(target, significand, (biased == 0 ? 1 : biased) - ExtendedEncodingOffset,
                    MPFR_RNDN);
    if (value.IsNegative()) mpfr_neg(target, target, MPFR_RNDN);
    mpz_clear(significand);
}

// An MPFR number (already rounded to the extended format) as its image.
inline Extended Store(mpfr_ptr source) {
    if (mpfr_inf_p(source))
        return mpfr_signbit(source) ? -Extended::Infinity() : Extended::Infinity();
    if (mpfr_zero_p(source)) return mpfr_signbit(source) ? -Extended() : Extended();
    mpz_t significand;
    mpz_init(significand);
    mpfr_exp_t exponent = mpfr_get_z_2exp(significand, source);
    const bool negative = mpz_sgn(significand) < 0;
    mpz_abs(significand, significand);
    // Bring the significand to 64 bits: value = m * 2^exponent.
    const auto size = static_cast<long>(mpz_sizeinbase(significand, 2));
    if (size < 64) {
        mpz_mul_2exp(significand, significand, static_cast<mp_bitcnt_t>(64 - size));
        exponent -= 64 - size;
    }
    long biased = exponent + ExtendedEncodingOffset;
    if (biased < 1) {  // a subnormal: the significand moves down to exponent 1
        mpz_fdiv_q_2exp(significand, significand, static_cast<mp_bitcnt_t>(1 - biased));
        biased = 0;
    }
    std::uint64_t bits = 0;
    mpz_export(&bits, nullptr, 1, sizeof bits, 0, 0, significand);
    mpz_clear(significand);
    return Extended::FromBits(bits, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased));
}

// Rounds MPFR's result into the extended range, subnormals included.
inline void FitExtendedRange(mpfr_ptr value, int ternary) {
    ternary = mpfr_check_range(value, ternary, MPFR_RNDN);
    mpfr_subnormalize(value, ternary, MPFR_RNDN);
}

// Sets MPFR's exponent range to the x87 format's for each test, and back.
class ExtendedMpfrRange : public ::testing::Test {
protected:
    void SetUp() override {
        mpfr_set_emin(ExtendedEmin);
        mpfr_set_emax(ExtendedEmax);
    }
    void TearDown() override {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
    }
};

}  // namespace radon
