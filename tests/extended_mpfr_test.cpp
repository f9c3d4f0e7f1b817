// e^x, the powers of ten beyond 10^27 and ln 2 against GNU MPFR at 64 bits
// with the x87 exponent range and its subnormals: each must be correctly
// rounded, every case.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <random>
#include <string>

#include "arithmetic/extended.h"
#include "calculation/constants.h"
#include "test_support.h"

namespace radon {
namespace {

// MPFR's numbers are 0.m * 2^e: the x87 format's largest value is just below
// 2^16384, its smallest subnormal 2^-16445.
constexpr mpfr_exp_t ExtendedEmax = 16384;
constexpr mpfr_exp_t ExtendedEmin = -16444;
constexpr mpfr_prec_t ExtendedPrecision = 64;
constexpr int EncodingOffset = 16383 + 63;

class Mpfr {
public:
    Mpfr() { mpfr_init2(value_, ExtendedPrecision); }
    ~Mpfr() { mpfr_clear(value_); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    mpfr_ptr Get() { return value_; }

private:
    mpfr_t value_;
};

// An extended value into MPFR, exactly: significand * 2^exponent.
void Load(mpfr_ptr target, Extended value) {
    const int biased = value.BiasedExponent();
    mpz_t significand;
    mpz_init(significand);
    const std::uint64_t bits = value.Significand();
    mpz_import(significand, 1, 1, sizeof bits, 0, 0, &bits);
    mpfr_set_z_2exp(target, significand, (biased == 0 ? 1 : biased) - EncodingOffset, MPFR_RNDN);
    if (value.IsNegative()) mpfr_neg(target, target, MPFR_RNDN);
    mpz_clear(significand);
}

// An MPFR number (already rounded to the extended format) as its image.
Extended Store(mpfr_ptr source) {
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
    long biased = exponent + EncodingOffset;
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
void FitExtendedRange(mpfr_ptr value, int ternary) {
    ternary = mpfr_check_range(value, ternary, MPFR_RNDN);
    mpfr_subnormalize(value, ternary, MPFR_RNDN);
}

class ExtendedAgainstMpfr : public ::testing::Test {
protected:
    void SetUp() override {
        mpfr_set_emin(ExtendedEmin);
        mpfr_set_emax(ExtendedEmax);
    }
    void TearDown() override {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
    }

    Extended ReferenceExp(Extended x) {
        Mpfr argument;
        Mpfr result;
        Load(argument.Get(), x);
        FitExtendedRange(result.Get(), mpfr_exp(result.Get(), argument.Get(), MPFR_RNDN));
        return Store(result.Get());
    }
};

TEST_F(ExtendedAgainstMpfr, ExpIsCorrectlyRounded) {
    std::mt19937_64 random(42);
    std::vector<Extended> arguments = {
        Extended(1),
        Extended(-1),
        Extended(0.5),
        Extended(-22.0 / 20),
        Extended(-1.1),
        Extended(11356.5),
        Extended(11356.6),
        Extended(-11355),
        Extended(-11399.4),
        Extended(-11399.5),
        Extended(-11400),
        Extended(1e-20),
        Extended(-1e-20),
        Extended::FromBits(0x8000000000000000ULL, 0x3FFF - 70),
        Extended::FromBits(0x8000000000000000ULL, 0xBFFF - 70),
    };
    // Random significands at every exponent where e^x is neither 1 nor out of range.
    for (int i = 0; i < 60'000; ++i) {
        const auto exponent = static_cast<std::uint16_t>(0x3FFF - 72 + random() % 86);
        const auto sign = static_cast<std::uint16_t>(random() % 2 == 0 ? 0 : 0x8000);
        arguments.push_back(Extended::FromBits(random() | Extended::IntegerBit,
                                               static_cast<std::uint16_t>(sign | exponent)));
    }
    int mismatches = 0;
    for (const Extended x : arguments) {
        const Extended expected = ReferenceExp(x);
        const Extended actual = Exp(x);
        if (Hex(actual) != Hex(expected) && ++mismatches <= 10) {
            ADD_FAILURE() << "e^" << Hex(x) << ": " << Hex(actual) << ", MPFR " << Hex(expected);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Tiny arguments whose e^x lies within a few units of 2^-123 of a halfway
// point between two extended values: every halfway point h between 1 +- 2^-59
// and 1 +- 2^-61 (the spacing is 2^-63 above 1 and 2^-64 below), and the 1024
// arguments of 64 significant bits nearest ln(h). Rounding such an e^x needs
// every bit of x and the x^2/2 beyond it.
std::vector<Extended> TinyArgumentsNearHalfwayPoints() {
    std::vector<Extended> arguments = {
        // 2^-60 + 2^-64 - 2^-123, whose e^x lies just above a halfway point.
        Extended::FromBits(0x87FFFFFFFFFFFFFFULL, 0x3FFF - 60),
    };
    constexpr std::int64_t Reach = 512;
    for (const int topBit : {-61, -60}) {
        const auto biased = static_cast<std::uint16_t>(0x3FFF + topBit);
        for (const bool negative : {false, true}) {
            // Halfway points (j + 1/2) * spacing in [2^topBit, 2^(topBit+1)),
            // as 64-bit significands: x's last place is 2^(topBit - 63).
            const int spacingBit = negative ? -64 : -63;
            const std::uint64_t step = std::uint64_t{1} << (spacingBit - (topBit - 63));
            for (std::uint64_t halfway = Extended::IntegerBit + step / 2;
                 halfway >= Extended::IntegerBit; halfway += step) {
                for (std::int64_t offset = -Reach; offset < Reach; ++offset) {
                    const std::uint64_t significand = halfway + static_cast<std::uint64_t>(offset);
                    if ((significand & Extended::IntegerBit) == 0) continue;
                    arguments.push_back(Extended::FromBits(
                        significand, static_cast<std::uint16_t>(biased | (negative ? 0x8000 : 0))));
                }
            }
        }
    }
    return arguments;
}

TEST_F(ExtendedAgainstMpfr, ExpOfTinyArgumentsNearHalfwayPointsIsCorrectlyRounded) {
    int mismatches = 0;
    for (const Extended x : TinyArgumentsNearHalfwayPoints()) {
        const Extended expected = ReferenceExp(x);
        const Extended actual = Exp(x);
        if (Hex(actual) != Hex(expected) && ++mismatches <= 10) {
            ADD_FAILURE() << "e^" << Hex(x) << ": " << Hex(actual) << ", MPFR " << Hex(expected);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ExtendedAgainstMpfr, Ln2IsCorrectlyRounded) {
    Mpfr ln2;
    FitExtendedRange(ln2.Get(), mpfr_const_log2(ln2.Get(), MPFR_RNDN));
    EXPECT_EQ(Hex(Ln2), Hex(Store(ln2.Get())));
}

TEST_F(ExtendedAgainstMpfr, PowersOfTenAreCorrectlyRounded) {
    for (int p = 0; p <= 4940; ++p) {
        Mpfr power;
        FitExtendedRange(power.Get(),
                         mpfr_ui_pow_ui(power.Get(), 10, static_cast<unsigned long>(p), MPFR_RNDN));
        ASSERT_EQ(Hex(PowerOfTen(p)), Hex(Store(power.Get()))) << "10^" << p;
    }
}

}  // namespace
}  // namespace radon
