// e^x, the powers of ten beyond 10^27 and ln 2 against GNU MPFR at 64 bits
// with the x87 exponent range and its subnormals: each must be correctly
// rounded, every case. e^x's table route on its own as well: its constants,
// the arguments it must decide, and the ones it must leave to the series.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "arithmetic/exp_table.h"
#include "arithmetic/extended.h"
#include "arithmetic/extended_internal.h"
#include "calculation/constants.h"
#include "mpfr_extended.h"
#include "mpfr_number.h"
#include "test_support.h"

namespace radon {
namespace {

class ExtendedAgainstMpfr : public ExtendedMpfrRange {
protected:
    Extended ReferenceExp(Extended x) {
        Mpfr argument;
        Mpfr result;
        Load(argument.Get(), x);
        FitExtendedRange(result.Get(), mpfr_exp(result.Get(), argument.Get(), MPFR_RNDN));
        return Store(result.Get());
    }

    // The table route's unrounded value at `precision` against MPFR's e^x on
    // the sweeps: within `boundUnits` units of its scale.
    void ExpectTableRouteWithin(detail::ExpTablePrecision precision, double boundUnits);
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

// The table route gives up on 2^-61 + 2^-64 - 2^-124, whose e^x lies about
// 0.8 * 2^-123 above the halfway point 1 + 4.5 * 2^-63, nearer than the
// route's bound of 2^-123; Exp's series decides it. Wherever the route does
// decide one of these hard arguments, it is right.
TEST_F(ExtendedAgainstMpfr, TableRouteLeavesHardTinyArgumentsToTheSeries) {
    const Extended hard = Extended::FromBits(0x8FFFFFFFFFFFFFFFULL, 0x3FFF - 61);
    EXPECT_FALSE(detail::ExpByTable(hard).has_value());
    EXPECT_EQ(Hex(Exp(hard)), Hex(ReferenceExp(hard)));
    int mismatches = 0;
    for (const Extended x : TinyArgumentsNearHalfwayPoints()) {
        const std::optional<Extended> decided = detail::ExpByTable(x);
        if (decided && Hex(*decided) != Hex(ReferenceExp(x)) && ++mismatches <= 10)
            ADD_FAILURE() << "table route, e^" << Hex(x) << ": " << Hex(*decided);
    }
    EXPECT_EQ(mismatches, 0);
}

// Sweeps the table route must decide on its own, correctly rounded: what
// sheets give e^x (-T/20 for water temperatures, ln 2 dt / half-life for
// decay times), the arguments halfway between two multiples of ln2/64, where
// the estimate of the multiple may be one off and |r| is largest, and random
// arguments at every exponent the route takes, to both ends of the range.
struct TableSweep {
    const char* name;
    int count;
    std::function<Extended(int)> argument;
};

std::vector<TableSweep> TableSweeps(std::mt19937_64& random) {
    static const Extended HalfLife = Extended(330350.4);
    return {
        {"-T/20 for T from -20 to 100 in steps of 0.1", 1201,
         [](int i) { return -(Extended(-20.0 + 0.1 * i) / Extended(20)); }},
        {"ln 2 dt / half-life for dt from 1 min to 60 days in minutes", 86'400,
         [](int i) { return Ln2 * Extended(60 * (i + 1)) / HalfLife; }},
        {"(n + 1/2) ln2/64 for n across the range", 20'000,
         [](int i) {
             const int n = -1'060'000 + 106 * i;
             return Ln2 * Extended(2 * n + 1) / Extended(128);
         }},
        {"random, |x| from 2^-70 to 2^14", 100'000,
         [&](int) {
             const auto exponent = static_cast<std::uint16_t>(0x3FFF - 70 + random() % 84);
             const auto sign = static_cast<std::uint16_t>(random() % 2 == 0 ? 0 : 0x8000);
             return Extended::FromBits(random() | Extended::IntegerBit,
                                       static_cast<std::uint16_t>(sign | exponent));
         }},
        {"near the ends of the range", 20'000,
         [&](int i) {
             const double end = i % 2 == 0 ? 11356.5 : -11399.5;
             return Extended(end) + Extended(static_cast<double>(random() % 2'000'000) * 1e-6);
         }},
    };
}

TEST_F(ExtendedAgainstMpfr, TableRouteDecidesTypicalArgumentsCorrectly) {
    std::mt19937_64 random(27);
    const std::vector<TableSweep> sweeps = TableSweeps(random);
    for (const TableSweep& sweep : sweeps) {
        int mismatches = 0;
        for (int i = 0; i < sweep.count; ++i) {
            const Extended x = sweep.argument(i);
            const std::optional<Extended> decided = detail::ExpByTable(x);
            const Extended expected = ReferenceExp(x);
            if ((!decided || Hex(*decided) != Hex(expected)) && ++mismatches <= 10) {
                ADD_FAILURE() << sweep.name << ", e^" << Hex(x) << ": "
                              << (decided ? Hex(*decided) : "left to the series") << ", MPFR "
                              << Hex(expected);
            }
        }
        EXPECT_EQ(mismatches, 0) << sweep.name;
    }
}

// The route's error bounds themselves, which the sweeps above would hardly
// notice being wrong (a loose bound still rounds right nearly always): on the
// same arguments, its unrounded value lies within the 6 units (Full
// precision) and 2^49.55 units (Quick) worked out in exp_by_table.cpp of e^x
// from MPFR at 400 bits.
TEST_F(ExtendedAgainstMpfr, TableRouteStaysWithinItsErrorBound) {
    for (const auto& [precision, bound] :
         {std::pair{detail::ExpTablePrecision::Full, 6.0},
          std::pair{detail::ExpTablePrecision::Quick, std::exp2(49.55)}}) {
        SCOPED_TRACE(precision == detail::ExpTablePrecision::Full ? "Full" : "Quick");
        ExpectTableRouteWithin(precision, bound);
    }
}

void ExtendedAgainstMpfr::ExpectTableRouteWithin(detail::ExpTablePrecision precision,
                                                 double boundUnits) {
    TearDown();  // the full exponent range for these wide numbers
    constexpr mpfr_prec_t Precision = 400;
    mpfr_t argument;
    mpfr_t exact;
    mpfr_t approximation;
    mpfr_inits2(Precision, argument, exact, approximation, static_cast<mpfr_ptr>(nullptr));
    std::mt19937_64 random(27);
    for (const TableSweep& sweep : TableSweeps(random)) {
        int failures = 0;
        for (int i = 0; i < sweep.count; ++i) {
            const Extended x = sweep.argument(i);
            const std::optional<detail::ExpTableValue> value =
                detail::ExpTableApproximation(x, precision);
            if (!value) {
                if (++failures <= 10) ADD_FAILURE() << sweep.name << ", e^" << Hex(x) << ": none";
                continue;
            }
            Load(argument, x);
            mpfr_exp(exact, argument, MPFR_RNDN);
            mpfr_mul_2si(exact, exact, -value->scale, MPFR_RNDN);  // in units
            mpfr_set_ui(approximation,
                        static_cast<unsigned long>(static_cast<std::uint64_t>(value->value >> 64)),
                        MPFR_RNDN);
            mpfr_mul_2ui(approximation, approximation, 64, MPFR_RNDN);
            mpfr_add_ui(approximation, approximation,
                        static_cast<unsigned long>(static_cast<std::uint64_t>(value->value)),
                        MPFR_RNDN);
            mpfr_sub(approximation, approximation, exact, MPFR_RNDN);
            const double error = mpfr_get_d(approximation, MPFR_RNDN);
            if ((error > boundUnits || error < -boundUnits) && ++failures <= 10)
                ADD_FAILURE() << sweep.name << ", e^" << Hex(x) << ": off by " << error << " units";
        }
        EXPECT_EQ(failures, 0) << sweep.name;
    }
    mpfr_clears(argument, exact, approximation, static_cast<mpfr_ptr>(nullptr));
    SetUp();
}

// The route's constants, against MPFR at 320 bits: each 2^(j/64) * 2^127
// within half a unit, and ln 2 / 64 * 2^191 cut to an integer. The error
// bound in exp_by_table.cpp counts on both.
TEST_F(ExtendedAgainstMpfr, TableRouteConstantsAreWhatItsBoundAssumes) {
    TearDown();  // the full exponent range for these wide numbers
    constexpr mpfr_prec_t Precision = 320;
    mpfr_t exact;
    mpfr_t entry;
    mpfr_inits2(Precision, exact, entry, static_cast<mpfr_ptr>(nullptr));
    const auto load = [&entry](detail::Wide value) {
        mpfr_set_ui(entry, static_cast<unsigned long>(static_cast<std::uint64_t>(value >> 64)),
                    MPFR_RNDN);
        mpfr_mul_2ui(entry, entry, 64, MPFR_RNDN);
        mpfr_add_ui(entry, entry, static_cast<unsigned long>(static_cast<std::uint64_t>(value)),
                    MPFR_RNDN);
    };
    for (int j = 0; j < 64; ++j) {
        mpfr_set_si(exact, 127 * 64 + j, MPFR_RNDN);
        mpfr_div_ui(exact, exact, 64, MPFR_RNDN);
        mpfr_exp2(exact, exact, MPFR_RNDN);
        load(detail::PowersOfTwo64th[j]);
        mpfr_sub(entry, entry, exact, MPFR_RNDN);
        mpfr_abs(entry, entry, MPFR_RNDN);
        EXPECT_LE(mpfr_cmp_d(entry, 0.5), 0) << "2^(" << j << "/64)";
    }
    mpfr_const_log2(exact, MPFR_RNDN);
    mpfr_mul_2ui(exact, exact, 127 + 64 - 6, MPFR_RNDN);
    mpfr_floor(exact, exact);
    load(detail::ExpStepHigh);
    mpfr_mul_2ui(entry, entry, 64, MPFR_RNDN);
    mpfr_add_ui(entry, entry, static_cast<unsigned long>(detail::ExpStepLow), MPFR_RNDN);
    EXPECT_TRUE(mpfr_equal_p(entry, exact)) << "ln 2 / 64";
    mpfr_clears(exact, entry, static_cast<mpfr_ptr>(nullptr));
    SetUp();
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
