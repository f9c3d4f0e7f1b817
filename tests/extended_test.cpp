// The software extended format against the x87 unit itself: on x86-64 the
// hardware's long double is the independent reference, and every result must
// agree with it bit for bit. Elsewhere only the hardware-free checks run.
#include "arithmetic/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "arithmetic/errors.h"
#include "arithmetic/wide_integer.h"
#include "calculation/constants.h"
#include "long_double_reference.h"
#include "test_support.h"

namespace radon {
namespace {

TEST(Extended, KnownValuesHaveTheirImages) {
    const struct {
        const char* name;
        Extended value;
        Extended image;
    } rows[] = {
        {"1", Extended(1), Bits(0x8000000000000000ULL, 0x3FFF)},
        {"-2", Extended(-2), Bits(0x8000000000000000ULL, 0xC000)},
        {"0.1 (the double)", Extended(0.1), Bits(0xCCCCCCCCCCCCD000ULL, 0x3FFB)},
        {"smallest subnormal double", Extended(std::numeric_limits<double>::denorm_min()),
         Bits(0x8000000000000000ULL, 0x3BCD)},
        {"1/3", Extended(1) / Extended(3), Bits(0xAAAAAAAAAAAAAAABULL, 0x3FFD)},
        {"2^64 - 1", Extended::FromUnsigned(~0ULL), Bits(0xFFFFFFFFFFFFFFFFULL, 0x403E)},
        {"10^27", PowerOfTen(27), Bits(0xCECB8F27F4200F3AULL, 0x4058)},
        {"e^1", Exp(Extended(1)), Bits(0xADF85458A2BB4A9BULL, 0x4000)},
        {"e^0", Exp(Extended()), Bits(0x8000000000000000ULL, 0x3FFF)},
        {"smallest subnormal / 2 (a tie, to even)", Bits(1, 0) / Extended(2), Bits(0, 0)},
        {"smallest subnormal * 1.5 (rounds up to even)", Bits(1, 0) * Extended(1.5), Bits(2, 0)},
        {"largest * 2", Extended::Max() * Extended(2), Extended::Infinity()},
    };
    for (const auto& row : rows) EXPECT_EQ(Hex(row.value), Hex(row.image)) << row.name;
}

// e^x by its images from GNU MPFR (extended_mpfr_test checks thousands more
// where MPFR is at hand): here on every processor the suite runs on, so that
// the table route and the series behind it give the same bits everywhere.
// The arguments are the ones a sheet gives (-T/20, the decay), both ends of
// the range with subnormal results, a tie between two multiples of ln2/64,
// and a tiny argument whose rounding the table route leaves to the series.
TEST(Extended, ExpGivesTheSameImagesEverywhere) {
    const struct {
        const char* name;
        Extended argument;
        Extended image;
    } rows[] = {
        {"-22/20", -(Extended(22) / Extended(20)), Bits(0xAA6E142488DF8861ULL, 0x3FFD)},
        {"-4/20", -(Extended(4) / Extended(20)), Bits(0xD19856B0B30ACAB7ULL, 0x3FFE)},
        {"-25/20", -(Extended(25) / Extended(20)), Bits(0x92B0C1B952C27939ULL, 0x3FFD)},
        {"five half-lives of decay", Ln2 * Extended(1651752) / Extended(330350.4),
         Bits(0xFFFFFFFFFFFFEE65ULL, 0x4003)},
        {"-1000", Extended(-1000), Bits(0x9E210CF20C4AA07AULL, 0x3A5C)},
        {"11356.5, near the largest value", Extended(11356.5), Bits(0xFA13DBA329DD768DULL, 0x7FFE)},
        {"11356.6, beyond it", Extended(11356.6), Extended::Infinity()},
        {"-11355, near the smallest normal value", Extended(-11355),
         Bits(0x92CF78AB801959C5ULL, 0x0001)},
        {"-11370, subnormal", Extended(-11370), Bits(0x000002F1757D6580ULL, 0x0000)},
        {"-11390.25, subnormal", Extended(-11390.25), Bits(0x000000000000144BULL, 0x0000)},
        {"-11399.5, below half the smallest subnormal", Extended(-11399.5), Bits(0, 0)},
        {"2^-70", Bits(0x8000000000000000ULL, 0x3FFF - 70), Bits(0x8000000000000000ULL, 0x3FFF)},
        {"2^-61 + 2^-64 - 2^-124, beside a halfway point", Bits(0x8FFFFFFFFFFFFFFFULL, 0x3FFF - 61),
         Bits(0x8000000000000005ULL, 0x3FFF)},
        {"2001 ln2/128, between two multiples of ln2/64", Ln2 * Extended(2001) / Extended(128),
         Bits(0xC67990B5AA245F7AULL, 0x400E)},
        {"-140003 ln2/128", -(Ln2 * Extended(140003) / Extended(128)),
         Bits(0x95C3FE86D6CC7F18ULL, 0x3BB9)},
    };
    for (const auto& row : rows) EXPECT_EQ(Hex(Exp(row.argument)), Hex(row.image)) << row.name;
}

// The four operations by their images from GNU MPFR (extended_mpfr_test and
// extended_operations_mpfr_test check far more where MPFR is at hand): here
// on every processor, both beside where the inline fast paths for normal
// operands give way to the general operations and inside them, ties to even
// and sticky bits included. A checked operation reports the overflows.
TEST(Extended, OperationsGiveTheSameImagesEverywhere) {
    const Extended justAboveOne = Bits(0x8000000000000001ULL, 0x3FFF);
    const Extended justBelowTwo = Bits(0xFFFFFFFFFFFFFFFFULL, 0x3FFF);
    const struct {
        const char* name;
        char operation;
        Extended first, second, image;
    } rows[] = {
        {"odd 33-bit significands: a tie, to even", '*', Bits(0x8000000180000000ULL, 0x3FFF),
         Bits(0x8000000180000000ULL, 0x3FFF), Bits(0x8000000300000004ULL, 0x3FFF)},
        {"(2 - 2^-63)^2, carried out of the top", '*', justBelowTwo, justBelowTwo,
         Bits(0xFFFFFFFFFFFFFFFEULL, 0x4000)},
        {"the largest value times just above 1", '*', Extended::Max(), justAboveOne,
         Extended::Infinity()},
        {"the smallest normal times just below 1, rounded up to it", '*', Extended::MinNormal(),
         Bits(0xFFFFFFFFFFFFFFFFULL, 0x3FFE), Extended::MinNormal()},
        {"1/3", '/', Extended(1), Extended(3), Bits(0xAAAAAAAAAAAAAAABULL, 0x3FFD)},
        {"2/3", '/', Extended(2), Extended(3), Bits(0xAAAAAAAAAAAAAAABULL, 0x3FFE)},
        {"(2 - 2^-63) / (1 + 2^-63)", '/', justBelowTwo, justAboveOne,
         Bits(0xFFFFFFFFFFFFFFFDULL, 0x3FFF)},
        {"52388/1000", '/', Extended(52388), Extended(1000), Bits(0xD18D4FDF3B645A1DULL, 0x4004)},
        {"the smallest normal / 3: subnormal", '/', Extended::MinNormal(), Extended(3),
         Bits(0x2AAAAAAAAAAAAAABULL, 0x0000)},
        {"1 + (2^-64 + 2^-127): beyond halfway by a bit that falls off", '+', Extended(1),
         Bits(0x8000000000000001ULL, 0x3FFF - 64), Bits(0x8000000000000001ULL, 0x3FFF)},
        {"1 + 2^-64: a tie, to even", '+', Extended(1), Bits(0x8000000000000000ULL, 0x3FFF - 64),
         Extended(1)},
        {"1 - (2^-65 + 2^-128)", '-', Extended(1), Bits(0x8000000000000001ULL, 0x3FFF - 65),
         Bits(0xFFFFFFFFFFFFFFFFULL, 0x3FFE)},
        {"(1 + 2^-63) - 1, cancellation", '-', justAboveOne, Extended(1),
         Bits(0x8000000000000000ULL, 0x3FC0)},
        {"2^-16381 - (2^-16382 + 2^-16445): subnormal", '-', Bits(0x8000000000000000ULL, 2),
         Bits(0x8000000000000001ULL, 1), Bits(0x7FFFFFFFFFFFFFFFULL, 0x0000)},
        {"the largest value twice", '+', Extended::Max(), Extended::Max(), Extended::Infinity()},
    };
    for (const auto& row : rows) {
        const auto [plain, checked] = [&row]() -> std::pair<Extended, std::function<Extended()>> {
            const Extended a = row.first;
            const Extended b = row.second;
            switch (row.operation) {
                case '+':
                    return {a + b, [a, b] { return CheckedAdd(a, b); }};
                case '-':
                    return {a - b, [a, b] { return CheckedAdd(a, -b); }};
                case '*':
                    return {a * b, [a, b] { return CheckedMultiply(a, b); }};
                default:
                    return {a / b, [a, b] { return CheckedDivide(a, b); }};
            }
        }();
        EXPECT_EQ(Hex(plain), Hex(row.image)) << row.name;
        if (row.image.IsInfinite()) {
            EXPECT_THROW(checked(), EOverflow) << row.name;
        } else {
            EXPECT_EQ(Hex(checked()), Hex(row.image)) << row.name;
        }
    }
}

TEST(Extended, ComparesAsIEEE) {
    const Extended nan = Extended::QuietNaN();
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan < Extended(1) || nan > Extended(1));
    EXPECT_TRUE(Extended() == -Extended());
    EXPECT_TRUE(Extended(-3) < Extended(-2));
    EXPECT_TRUE(Extended(2) < Extended::Infinity());
    EXPECT_TRUE(-Extended::Infinity() < -Extended::Max());
    EXPECT_TRUE(Bits(1, 0) > Extended());
    // A pseudo-denormal equals the normal value it spells.
    EXPECT_TRUE(Bits(0x8000000000000000ULL, 0) == Bits(0x8000000000000000ULL, 1));
}

TEST(Extended, RoundsToDoubleToNearestEven) {
    const struct {
        const char* name;
        Extended value;
        double expected;
    } rows[] = {
        {"0.1 read in extended", Bits(0xCCCCCCCCCCCCCCCDULL, 0x3FFB), 0.1},
        {"halfway between 1 and the next double, to even", Bits(0x8000000000000400ULL, 0x3FFF),
         1.0},
        {"just above halfway", Bits(0x8000000000000401ULL, 0x3FFF), 1.0000000000000002},
        {"a subnormal double", Bits(0x8000000000000000ULL, 0x3BCD),
         std::numeric_limits<double>::denorm_min()},
        {"half the smallest subnormal: a tie, to zero", Bits(0x8000000000000000ULL, 0x3BCC), 0.0},
        {"beyond the double range", Bits(0x8000000000000000ULL, 0x43FF),
         std::numeric_limits<double>::infinity()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Hex(row.value.ToDouble()), Hex(row.expected)) << row.name;
}

// Images worked out by hand and with exact integer square roots outside the
// code under test.
TEST(Extended, SquareRootsOfSpecialValuesHaveTheirImages) {
    const Extended defaultNaN = Bits(0xC000000000000000ULL, 0xFFFF);
    const struct {
        const char* name;
        Extended radicand;
        Extended image;
    } rows[] = {
        {"+0", Extended(), Extended()},
        {"-0 keeps its sign", -Extended(), -Extended()},
        {"+inf", Extended::Infinity(), Extended::Infinity()},
        {"-inf", -Extended::Infinity(), defaultNaN},
        {"-1", Extended(-1), defaultNaN},
        {"a negative subnormal", Bits(1, 0x8000), defaultNaN},
        {"a quiet NaN stays", Bits(0xC000000000001234ULL, 0x7FFF),
         Bits(0xC000000000001234ULL, 0x7FFF)},
        {"a negative NaN keeps its sign", -Extended::QuietNaN(), -Extended::QuietNaN()},
        {"a signalling NaN comes back quiet", Bits(0x8000000000000001ULL, 0x7FFF),
         Bits(0xC000000000000001ULL, 0x7FFF)},
        {"an unnormal", Bits(0x4000000000000000ULL, 0x3FFF), defaultNaN},
        {"a pseudo-infinity", Bits(0, 0x7FFF), defaultNaN},
        {"4", Extended(4), Extended(2)},
        {"0.25", Extended(0.25), Extended(0.5)},
        {"2", Extended(2), Bits(0xB504F333F9DE6484ULL, 0x3FFF)},
        {"3", Extended(3), Bits(0xDDB3D742C265539EULL, 0x3FFF)},
        {"0.1 in extended", Bits(0xCCCCCCCCCCCCCCCDULL, 0x3FFB),
         Bits(0xA1E89B12424876DAULL, 0x3FFD)},
        {"the smallest subnormal, 2^-16445", Bits(1, 0), Bits(0xB504F333F9DE6484ULL, 0x1FE0)},
        {"the largest subnormal", Bits(0x7FFFFFFFFFFFFFFFULL, 0),
         Bits(0xFFFFFFFFFFFFFFFFULL, 0x1FFF)},
        {"a pseudo-denormal, 2^-16382", Bits(0x8000000000000000ULL, 0),
         Bits(0x8000000000000000ULL, 0x2000)},
        {"the smallest normal", Extended::MinNormal(), Bits(0x8000000000000000ULL, 0x2000)},
        {"the largest value", Extended::Max(), Bits(0xFFFFFFFFFFFFFFFFULL, 0x5FFE)},
    };
    for (const auto& row : rows) EXPECT_EQ(Hex(Sqrt(row.radicand)), Hex(row.image)) << row.name;
}

// 2^exponent, exactly, for a normal power of two.
Extended PowerOfTwo(int exponent) {
    return Bits(Extended::IntegerBit,
                static_cast<std::uint16_t>(Extended::ExponentBias + exponent));
}

// Squares of integers of up to 32 bits at every exponent, and subnormal
// squares, have their root back exactly.
TEST(Extended, SquareRootsOfExactSquaresAreExact) {
    std::mt19937_64 random(9);
    for (int i = 0; i < 100'000; ++i) {
        const std::uint64_t root = (random() >> (32 + random() % 32)) | 1;
        const int halfExponent = static_cast<int>(random() % 16'300) - 8'180;  // square normal
        const Extended square = Extended::FromUnsigned(root * root) * PowerOfTwo(2 * halfExponent);
        ASSERT_EQ(Hex(Sqrt(square)), Hex(Extended::FromUnsigned(root) * PowerOfTwo(halfExponent)))
            << root << " * 2^" << halfExponent;
        // A subnormal r^2 * 2^(2j - 16444): the significand r^2 * 2^(2j+1).
        const std::uint64_t small = root >> 1;  // below 2^31: its square leaves room
        if (small == 0) continue;
        const int freeBits = detail::LeadingZeros(small * small) - 1;  // keep bit 63 clear
        const int j = static_cast<int>(random() % static_cast<unsigned>((freeBits - 1) / 2 + 1));
        const Extended subnormal = Bits((small * small) << (2 * j + 1), 0);
        ASSERT_EQ(Hex(Sqrt(subnormal)), Hex(Extended::FromUnsigned(small) * PowerOfTwo(j - 8'222)))
            << small << " subnormal";
    }
}

// The one 128-by-64-bit division the quotients take, however the processor
// does it: quotient and remainder as the 128-bit integers give them.
TEST(Extended, WideDivisionGivesQuotientAndRemainder) {
    using detail::Wide;
    std::mt19937_64 random(64);
    for (int i = 0; i < 100'000; ++i) {
        std::uint64_t divisor = random() >> (random() % 64);
        if (divisor == 0) divisor = 1;
        const std::uint64_t high = random() % divisor;  // the quotient fits 64 bits
        const std::uint64_t low = i % 7 == 0 ? 0 : random();
        std::uint64_t remainder = 0;
        const std::uint64_t quotient = detail::DivideWide(high, low, divisor, remainder);
        const Wide dividend = (Wide{high} << 64) | low;
        ASSERT_EQ(quotient, static_cast<std::uint64_t>(dividend / divisor)) << i;
        ASSERT_EQ(remainder, static_cast<std::uint64_t>(dividend % divisor)) << i;
    }
}

#ifdef RADON_HAVE_HARDWARE_EXTENDED

// Operands over the whole format: random bit patterns at every exponent,
// significands with long runs of zeros or ones (which make exact ties and
// near-ties for the rounding), subnormals, zeros of both signs, infinities,
// NaNs with payloads, and encodings the hardware refuses.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : random_(seed) {}

    Extended Next() {
        const std::uint64_t kind = random_() % 16;
        std::uint64_t significand = random_();
        auto signAndExponent = static_cast<std::uint16_t>(random_() & 0xFFFF);
        if (kind < 4) {
            // Few significant bits, or a run of ones: products and sums land
            // on and next to halfway points.
            const int keep = static_cast<int>(random_() % 64);
            significand &= ~0ULL << keep;
            if (kind == 3) significand |= (1ULL << keep) - 1;
        } else if (kind == 4) {
            signAndExponent &= 0x8000;  // subnormal or zero
            significand >>= random_() % 64;
            return Extended::FromBits(significand, signAndExponent);
        } else if (kind == 5) {
            // Exponents near each other, where cancellation happens.
            signAndExponent =
                static_cast<std::uint16_t>((signAndExponent & 0x8000) | (0x3FFF + random_() % 4));
        } else if (kind == 6) {
            return Specials()[random_() % Specials().size()];
        } else if (kind == 7 && random_() % 8 == 0) {
            return Extended::FromBits(significand & ~Extended::IntegerBit,
                                      static_cast<std::uint16_t>(signAndExponent | 1));  // unnormal
        }
        if ((signAndExponent & 0x7FFF) != 0) significand |= Extended::IntegerBit;
        return Extended::FromBits(significand, signAndExponent);
    }

    static const std::vector<Extended>& Specials() {
        static const std::vector<Extended> Specials = {Extended(),
                                                       -Extended(),
                                                       Extended(1),
                                                       Extended(-1),
                                                       Extended::Infinity(),
                                                       -Extended::Infinity(),
                                                       Extended::Max(),
                                                       -Extended::Max(),
                                                       Extended::MinNormal(),
                                                       Bits(1, 0),
                                                       Bits(0x7FFFFFFFFFFFFFFFULL, 0),
                                                       Bits(0x8000000000000000ULL, 0),
                                                       Extended::QuietNaN(),
                                                       -Extended::QuietNaN(),
                                                       Bits(0xC000000000001234ULL, 0x7FFF),
                                                       Bits(0x8000000000000001ULL, 0x7FFF),
                                                       Bits(0xA000000000000000ULL, 0xFFFF)};
        return Specials;
    }

    std::uint64_t Raw() { return random_(); }

private:
    std::mt19937_64 random_;
};

constexpr int Rounds = 200'000;

using Operation = std::function<Extended(Extended, Extended)>;
using HardwareOperation = std::function<long double(long double, long double)>;

void ExpectAgreement(const char* name, const Operation& software, const HardwareOperation& hardware,
                     std::uint64_t seed) {
    Operands operands(seed);
    int mismatches = 0;
    for (int i = 0; i < Rounds && mismatches < 10; ++i) {
        const Extended a = operands.Next();
        const Extended b = operands.Next();
        volatile long double x = ToHardware(a);
        volatile long double y = ToHardware(b);
        const Extended expected = FromHardware(hardware(x, y));
        const Extended actual = software(a, b);
        if (Hex(actual) != Hex(expected)) {
            ++mismatches;
            ADD_FAILURE() << Hex(a) << " " << name << " " << Hex(b) << ": " << Hex(actual)
                          << ", hardware " << Hex(expected);
        }
    }
}

TEST(ExtendedAgainstHardware, AddSubtractMultiplyDivideAgreeBitForBit) {
    ExpectAgreement("+", std::plus<Extended>(), std::plus<long double>(), 1);
    ExpectAgreement("-", std::minus<Extended>(), std::minus<long double>(), 2);
    ExpectAgreement("*", std::multiplies<Extended>(), std::multiplies<long double>(), 3);
    ExpectAgreement("/", std::divides<Extended>(), std::divides<long double>(), 4);
}

// Radicands whose square root lies within a tiny fraction of a unit beside a
// halfway point between two extended values, the hardest cases to round.
// With the significand m moved up by K - 2 bits (K = 66 or 65) the root is
// r + 1/2 - eps / (4 s) when s^2 = m * 2^K + eps for s = 2r + 1: so s is a
// square root of a small eps (1 modulo 8) modulo 2^K, found bit by bit, and
// m = (s^2 - eps) / 2^K. Writing s = 2^(K-1) + d keeps every step in 128 bits:
// m = 2^(K-2) + d + (d^2 - eps) / 2^K.
std::vector<Extended> NearHalfwaySquares(std::mt19937_64& random, int count) {
    using detail::Wide;
    std::vector<Extended> radicands;
    while (static_cast<int>(radicands.size()) < count) {
        const int k = random() % 2 == 0 ? 66 : 65;
        const Wide modulus = Wide{1} << k;
        const std::int64_t eps =
            8 * (static_cast<std::int64_t>(random() % (1 << 21)) - (1 << 20)) + 1;
        const Wide target = (eps < 0 ? modulus - static_cast<Wide>(-eps) : static_cast<Wide>(eps));
        Wide root = 1;  // root^2 = target modulo 8, then modulo 2^(bit + 1) after each step
        for (int bit = 3; bit < k; ++bit) {
            if ((((root * root - target) >> bit) & 1) != 0) root += Wide{1} << (bit - 1);
        }
        root &= modulus - 1;
        const Wide half = modulus >> 1;
        for (const Wide s :
             {root, modulus - root, (root + half) & (modulus - 1), (half - root) & (modulus - 1)}) {
            // d = s - 2^(K-1) with |d| < 2^64, for s in [2^(K-1) - 2^64, 2^(K-1) + 2^64).
            const bool below = s < half;
            const Wide distance = below ? half - s : s - half;
            if (distance >> 64 != 0) continue;
            const Wide squareMinusEps = distance * distance - static_cast<Wide>(eps);  // d^2 - eps
            const Wide quarter = Wide{1} << (k - 2);
            const Wide m =
                (below ? quarter - distance : quarter + distance) + (squareMinusEps >> k);
            if (m >> 63 != 1) continue;  // not a 64-bit significand
            // An unbiased exponent E - 16446 with E - 16446 - (K - 2) even.
            int biased = 0x3FFF + static_cast<int>(random() % 64) - 32;
            if ((biased - 16446 - (k - 2)) % 2 != 0) ++biased;
            radicands.push_back(Extended::FromBits(static_cast<std::uint64_t>(m),
                                                   static_cast<std::uint16_t>(biased)));
        }
    }
    return radicands;
}

TEST(ExtendedAgainstHardware, SquareRootsAgreeBitForBit) {
    Operands operands(10);
    std::mt19937_64 random(11);
    std::vector<Extended> radicands = NearHalfwaySquares(random, Rounds / 4);
    for (int i = 0; i < Rounds; ++i) {
        const Extended operand = operands.Next();
        // Mostly positive operands: a negative one only ever gives the default NaN.
        radicands.push_back(i % 4 == 0 ? operand
                                       : Extended::FromBits(operand.Significand(),
                                                            operand.SignAndExponent() & 0x7FFF));
    }
    int mismatches = 0;
    for (const Extended radicand : radicands) {
        volatile long double x = ToHardware(radicand);
        const Extended expected = FromHardware(sqrtl(x));
        if (Hex(Sqrt(radicand)) != Hex(expected) && ++mismatches <= 10) {
            ADD_FAILURE() << "sqrt " << Hex(radicand) << ": " << Hex(Sqrt(radicand))
                          << ", hardware " << Hex(expected);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ExtendedAgainstHardware, ComparisonsAgree) {
    Operands operands(5);
    for (int i = 0; i < Rounds; ++i) {
        const Extended a = operands.Next();
        const Extended b = i % 7 == 0 ? a : operands.Next();
        volatile long double x = ToHardware(a);
        volatile long double y = ToHardware(b);
        // Refused encodings compare unordered in software; the hardware
        // raises an invalid operation and answers "unordered" as well.
        ASSERT_EQ(a == b, x == y) << Hex(a) << " == " << Hex(b);
        ASSERT_EQ(a < b, x < y) << Hex(a) << " < " << Hex(b);
        ASSERT_EQ(a > b, x > y) << Hex(a) << " > " << Hex(b);
    }
}

TEST(ExtendedAgainstHardware, ConversionsToAndFromDoubleAgree) {
    Operands operands(6);
    for (int i = 0; i < Rounds; ++i) {
        // Every double pattern, subnormals, infinities and NaNs included.
        std::uint64_t bits = operands.Raw();
        if (i % 5 == 0) bits &= 0x800FFFFFFFFFFFFFULL;  // subnormal doubles
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        volatile double hardwareDouble = d;
        const long double widened = hardwareDouble;
        ASSERT_EQ(Hex(Extended(d)), Hex(FromHardware(widened))) << Hex(d);

        const Extended e = operands.Next();
        volatile long double x = ToHardware(e);
        const double narrowed = static_cast<double>(x);
        ASSERT_EQ(Hex(e.ToDouble()), Hex(narrowed)) << Hex(e);
    }
}

TEST(ExtendedAgainstHardware, ScalingByExactPowersOfTenAgrees) {
    Operands operands(7);
    long double power = 1;
    for (int p = 0; p <= 27; ++p, power *= 10) {
        ASSERT_EQ(Hex(PowerOfTen(p)), Hex(FromHardware(power))) << "10^" << p;
        for (int i = 0; i < Rounds / 100; ++i) {
            // Digit accumulations as the number text makes them.
            const Extended mantissa =
                Extended::FromUnsigned(operands.Raw() >> (operands.Raw() % 64));
            volatile long double m = ToHardware(mantissa);
            volatile long double scale = power;
            ASSERT_EQ(Hex(mantissa * PowerOfTen(p)), Hex(FromHardware(m * scale))) << p;
            ASSERT_EQ(Hex(mantissa / PowerOfTen(p)), Hex(FromHardware(m / scale))) << p;
        }
    }
}

TEST(ExtendedAgainstHardware, IntegersAreExact) {
    Operands operands(8);
    for (int i = 0; i < Rounds / 10; ++i) {
        const std::uint64_t value = operands.Raw() >> (operands.Raw() % 64);
        volatile long double hardware = static_cast<long double>(value);
        ASSERT_EQ(Hex(Extended::FromUnsigned(value)), Hex(FromHardware(hardware)));
        const auto small = static_cast<int>(value % 2001) - 1000;
        ASSERT_EQ(Hex(Extended(small)), Hex(FromHardware(static_cast<long double>(small))));
    }
}

#endif

}  // namespace
}  // namespace radon
