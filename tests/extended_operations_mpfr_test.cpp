// The four operations and their checked forms against GNU MPFR at 64 bits
// with the x87 exponent range and its subnormals, on every platform: where
// the inline fast paths for normal operands end (results beside the largest
// value and the smallest normal one, subnormal results, cancellation to
// zero), exact halfway products, exactly representable quotients, sums of
// operands any distance apart. Each result must be the correctly rounded one,
// and a checked operation must report an overflow exactly where MPFR's
// result is infinite.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/errors.h"
#include "arithmetic/extended.h"
#include "arithmetic/extended_chain.h"
#include "arithmetic/number_text.h"
#include "mpfr_extended.h"
#include "test_support.h"

namespace radon {
namespace {

constexpr int LargestNormalField = 0x7FFE;
constexpr int Bias = 0x3FFF;

// The operation's step in an ExtendedChain of its own: the result, or
// nothing where the chain does not hold.
using ChainStep =
    std::function<ExtendedChain::Value(ExtendedChain&, ExtendedChain::Value, ExtendedChain::Value)>;

struct Operation {
    const char* name;
    std::function<Extended(Extended, Extended)> plain;
    std::function<Extended(Extended, Extended)> checked;
    std::function<int(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t)> reference;
    ChainStep chained;
};

const std::vector<Operation>& Operations() {
    using Value = ExtendedChain::Value;
    static const std::vector<Operation> Table = {
        {"+", std::plus<Extended>(), CheckedAdd, mpfr_add,
         [](ExtendedChain& c, Value a, Value b) { return c.Add(a, b); }},
        {"-", std::minus<Extended>(), [](Extended a, Extended b) { return CheckedAdd(a, -b); },
         mpfr_sub,
         [](ExtendedChain& c, Value a, Value b) { return c.Add(a, ExtendedChain::Negate(b)); }},
        {"*", std::multiplies<Extended>(), CheckedMultiply, mpfr_mul,
         [](ExtendedChain& c, Value a, Value b) { return c.Multiply(a, b); }},
        {"/", std::divides<Extended>(), CheckedDivide, mpfr_div,
         [](ExtendedChain& c, Value a, Value b) { return c.Divide(a, b); }},
    };
    return Table;
}

// The chained step: MPFR's result where the chain holds; where it does not,
// a result the checked operations' inline paths leave to the general ones
// too (zero, subnormal, at the smallest normal exponent, at the largest or
// beyond), or an operand that is not normal.
std::string ChainedMismatch(const Operation& operation, Extended a, Extended b, Extended expected) {
    ExtendedChain chain;
    const Extended result = ExtendedChain::Out(operation.chained(chain, chain.In(a), chain.In(b)));
    if (chain.Held()) return Hex(result) == Hex(expected) ? "" : "chained " + Hex(result);
    const int field = expected.BiasedExponent();
    const bool normalOperands =
        a.BiasedExponent() != 0 && b.BiasedExponent() != 0 && a.IsFinite() && b.IsFinite();
    const bool atAnEnd = field <= 1 || field >= LargestNormalField;
    return !normalOperands || atAnEnd ? "" : "chain broken";
}

Extended Make(bool negative, std::uint64_t significand, int field) {
    return Extended::FromBits(significand,
                              static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field));
}

// Pairs of finite operands, each kind aimed at one edge of the fast paths.
class Pairs {
public:
    explicit Pairs(std::uint64_t seed) : random_(seed) {}

    // A significand with its top bit set: random, with its low bits cleared
    // (products and sums land on halfway points), a run of ones, or one of
    // the two ends.
    std::uint64_t Significand() {
        const std::uint64_t value = random_() | Extended::IntegerBit;
        switch (random_() % 6) {
            case 0:
                return value & (~0ULL << (random_() % 64));
            case 1:
                return value | ((1ULL << (random_() % 64)) - 1);
            case 2:
                return random_() % 2 == 0 ? Extended::IntegerBit : ~0ULL;
            default:
                return value;
        }
    }
    bool Sign() { return random_() % 2 == 0; }
    int Spread(int width) { return static_cast<int>(random_() % static_cast<unsigned>(width)); }
    // A normal exponent field clamped into the format.
    static int Field(int field) {
        return field < 1 ? 1 : (field > LargestNormalField ? LargestNormalField : field);
    }

    // Exponent fields whose product, quotient or sum lands within a few
    // steps of the ends of the normal range, or below it.
    std::vector<std::pair<Extended, Extended>> Edges(int count) {
        std::vector<std::pair<Extended, Extended>> pairs;
        for (int i = 0; i < count; ++i) {
            const int kind = static_cast<int>(i % 8);
            int first = 0;
            int second = 0;
            // The result's field before rounding, for the kinds that aim at one.
            const int aim = Spread(2) == 0 ? LargestNormalField - 4 + Spread(8) : -70 + Spread(76);
            switch (kind) {
                case 0:  // products at the ends: first + second - Bias = aim
                    first = Field(Bias + (aim - Bias) / 2 + Spread(64) - 32);
                    second = Field(aim + Bias - first);
                    break;
                case 1:  // quotients at the ends: first - second + Bias = aim
                    first = Field(aim < Bias ? 1 + Spread(64) : LargestNormalField - Spread(64));
                    second = Field(first + Bias - aim);
                    break;
                case 2:  // sums beside the largest value, or differences beside the smallest normal
                    first = Spread(2) == 0 ? LargestNormalField - Spread(3) : 1 + Spread(3);
                    second = Field(first - Spread(3));
                    break;
                case 3:  // sums at any distance, to beyond the whole significand
                    first = 200 + Spread(30000);
                    second = first - Spread(140);
                    break;
                default:  // anywhere
                    first = 1 + Spread(LargestNormalField);
                    second = 1 + Spread(LargestNormalField);
                    break;
            }
            pairs.emplace_back(Make(Sign(), Significand(), first),
                               Make(Sign(), Significand(), second));
        }
        return pairs;
    }

    // Products exactly halfway between two extended values, and beside:
    // odd significands of 33 and 32 or 33 bits make an odd product of 64 to
    // 66 bits, whose last bit is the rounding bit with nothing below it.
    std::vector<std::pair<Extended, Extended>> HalfwayProducts(int count) {
        std::vector<std::pair<Extended, Extended>> pairs;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t a = (random_() >> 31) | (1ULL << 32) | 1;  // 33 bits, odd
            const int bBits = 32 + Spread(2);
            const std::uint64_t b = (random_() >> (64 - bBits)) | (1ULL << (bBits - 1)) | 1;
            const int field = Bias + Spread(64) - 32;
            pairs.emplace_back(Make(Sign(), a << 31, field),
                               Make(Sign(), b << (64 - bBits), field));
        }
        return pairs;
    }

    // Quotients that are exactly an extended value: x = q * y with q and y
    // of at most 32 bits each, so that x has at most 64.
    std::vector<std::pair<Extended, Extended>> ExactQuotients(int count) {
        std::vector<std::pair<Extended, Extended>> pairs;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t q = (random_() >> 32) | 1;
            const std::uint64_t y = (random_() >> (32 + Spread(32))) | 1;
            const Extended x = Extended::FromUnsigned(q * y);
            const Extended divisor = Extended::FromUnsigned(y);
            const int shift = Spread(2000) - 1000;
            pairs.emplace_back(Make(Sign(), x.Significand(), x.BiasedExponent() + shift),
                               Make(Sign(), divisor.Significand(),
                                    divisor.BiasedExponent() + Spread(2000) - 1000));
        }
        return pairs;
    }

private:
    std::mt19937_64 random_;
};

class ExtendedOperationsAgainstMpfr : public ExtendedMpfrRange {
protected:
    static Extended Reference(const Operation& operation, Extended a, Extended b) {
        Mpfr x;
        Mpfr y;
        Mpfr result;
        Load(x.Get(), a);
        Load(y.Get(), b);
        FitExtendedRange(result.Get(),
                         operation.reference(result.Get(), x.Get(), y.Get(), MPFR_RNDN));
        return Store(result.Get());
    }

    // Every operation on every pair, plain and checked; a failure prints the
    // operands and both results as their images.
    static void ExpectCorrectlyRounded(const std::vector<std::pair<Extended, Extended>>& pairs) {
        int mismatches = 0;
        for (const Operation& operation : Operations()) {
            for (const auto& [a, b] : pairs) {
                const Extended expected = Reference(operation, a, b);
                const Extended plain = operation.plain(a, b);
                std::string checked;
                try {
                    checked = Hex(operation.checked(a, b));
                } catch (const EOverflow&) {
                    checked = "overflow";
                }
                const std::string expectedChecked =
                    expected.IsInfinite() ? std::string("overflow") : Hex(expected);
                const std::string chained = ChainedMismatch(operation, a, b, expected);
                if ((Hex(plain) != Hex(expected) || checked != expectedChecked ||
                     !chained.empty()) &&
                    ++mismatches <= 10) {
                    ADD_FAILURE() << Hex(a) << " " << operation.name << " " << Hex(b) << ": "
                                  << Hex(plain) << ", checked " << checked << ", MPFR "
                                  << Hex(expected) << " " << chained;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
};

TEST_F(ExtendedOperationsAgainstMpfr, ResultsAtTheEndsOfTheRangeAreCorrectlyRounded) {
    Pairs pairs(41);
    ExpectCorrectlyRounded(pairs.Edges(200'000));
}

TEST_F(ExtendedOperationsAgainstMpfr, HalfwayProductsRoundToEven) {
    Pairs pairs(42);
    ExpectCorrectlyRounded(pairs.HalfwayProducts(50'000));
}

TEST_F(ExtendedOperationsAgainstMpfr, ExactQuotientsAreExact) {
    Pairs pairs(43);
    ExpectCorrectlyRounded(pairs.ExactQuotients(50'000));
}

// Named edges, each beside the point where a fast path gives way.
TEST_F(ExtendedOperationsAgainstMpfr, NamedEdgesAreCorrectlyRounded) {
    const Extended max = Extended::Max();
    const Extended minNormal = Extended::MinNormal();
    const Extended one(1);
    const Extended justBelowTwo = Make(false, ~0ULL, Bias);
    const Extended justAboveOne = Make(false, Extended::IntegerBit | 1, Bias);
    ExpectCorrectlyRounded({
        {max, one},           // the largest value itself
        {max, justAboveOne},  // just beyond it: overflow
        {max, max},           // a sum that overflows
        {max, -max},          // cancels to +0
        {Make(false, ~0ULL, LargestNormalField - 1),
         justBelowTwo},             // rounds up to the largest field
        {minNormal, justAboveOne},  // the smallest normal value
        {minNormal, justBelowTwo},  // a subnormal quotient, a normal product
        {Make(false, Extended::IntegerBit | 1, 1), -minNormal},  // a difference into the subnormals
        {Make(false, Extended::IntegerBit, 2), -Make(false, ~0ULL, 1)},  // 2^63 less a hair
        {Make(false, Extended::IntegerBit, Bias), -Make(false, ~0ULL, Bias - 65)},
        {Make(false, Extended::IntegerBit, Bias), -Make(false, ~0ULL, Bias - 64)},
        {Make(false, Extended::IntegerBit, Bias), Make(false, Extended::IntegerBit, Bias - 64)},
        {Make(false, Extended::IntegerBit | 1, Bias), Make(false, Extended::IntegerBit, Bias - 64)},
        // A smaller operand 64 to 66 bits down whose last bit falls off: the
        // sum lies just beyond halfway, not on it.
        {Make(false, Extended::IntegerBit, Bias), Make(false, Extended::IntegerBit | 1, Bias - 64)},
        {Make(false, Extended::IntegerBit, Bias),
         -Make(false, Extended::IntegerBit | 1, Bias - 65)},
        {Make(false, Extended::IntegerBit | 3, Bias),
         Make(false, Extended::IntegerBit | 1, Bias - 66)},
        {Make(false, Extended::IntegerBit, Bias),
         -Make(false, Extended::IntegerBit | 1, Bias - 66)},
        {Make(false, Extended::IntegerBit, Bias), -Make(false, Extended::IntegerBit, Bias - 127)},
        {Make(false, Extended::IntegerBit, Bias), -Make(false, Extended::IntegerBit, Bias - 128)},
        {justBelowTwo, justBelowTwo},  // a product that carries out of the top
        {one, Make(false, 0xAAAAAAAAAAAAAAABULL, Bias + 1)},  // 1/3
        {Extended(10), Extended(4)},                          // exact, a divisor's low bits clear
        {Extended(1), Extended::FromUnsigned(10'000'000'000'000'000'000ULL)},
        {Extended(), one},  // zeros and subnormals: the general path
        {-Extended(), minNormal},
        {Make(false, 1, 0), Make(false, 3, 0)},
    });
}

// Comparisons: the fast path's sign, exponent and significand order against
// MPFR's, on pairs of every kind, equal pairs and pairs that differ in one
// bit or in sign only; zeros of both signs and subnormals take the general
// path.
TEST_F(ExtendedOperationsAgainstMpfr, ComparisonsOrderAsMpfrDoes) {
    Pairs pairs(46);
    std::vector<std::pair<Extended, Extended>> cases = pairs.Edges(50'000);
    for (std::size_t i = 0; i < 10'000; ++i) {
        const Extended a = cases[i].first;
        cases.emplace_back(a, a);
        cases.emplace_back(a, -a);
        cases.emplace_back(
            a, Extended::FromBits(a.Significand() ^ (1ULL << (i % 63)), a.SignAndExponent()));
    }
    cases.emplace_back(Extended(), -Extended());
    cases.emplace_back(Extended::FromBits(1, 0), Extended());
    cases.emplace_back(-Extended::FromBits(1, 0), Extended::MinNormal());
    cases.emplace_back(Extended::Max(), Extended::Infinity());
    for (const auto& [a, b] : cases) {
        Mpfr x;
        Mpfr y;
        Load(x.Get(), a);
        Load(y.Get(), b);
        ASSERT_EQ(a < b, mpfr_less_p(x.Get(), y.Get()) != 0) << Hex(a) << " < " << Hex(b);
        ASSERT_EQ(a == b, mpfr_equal_p(x.Get(), y.Get()) != 0) << Hex(a) << " == " << Hex(b);
        ASSERT_EQ(a > b, mpfr_greater_p(x.Get(), y.Get()) != 0) << Hex(a) << " > " << Hex(b);
    }
}

// Integers in: FromUnsigned and Extended(int) are exact, everywhere.
TEST_F(ExtendedOperationsAgainstMpfr, IntegersAreExact) {
    std::mt19937_64 random(44);
    for (int i = 0; i < 20'000; ++i) {
        const std::uint64_t value = random() >> (random() % 65 == 64 ? 0 : random() % 64);
        Mpfr reference;
        static_assert(sizeof(unsigned long) == sizeof value, "MPFR takes the value whole");
        mpfr_set_ui(reference.Get(), static_cast<unsigned long>(value), MPFR_RNDN);
        ASSERT_EQ(Hex(Extended::FromUnsigned(value)), Hex(Store(reference.Get()))) << value;
        const auto small = static_cast<int>(static_cast<std::int64_t>(random()) >> 33);
        mpfr_set_si(reference.Get(), small, MPFR_RNDN);
        ASSERT_EQ(Hex(Extended(small)), Hex(Store(reference.Get()))) << small;
    }
}

// A plain decimal of up to 19 digits reads as its integer divided by an
// exact power of ten, which is its correctly rounded value: as MPFR reads
// the same digits. With either separator, digits on either side or one
// side only, and as many fraction digits as there are digits.
TEST_F(ExtendedOperationsAgainstMpfr, PlainDecimalTextsReadCorrectlyRounded) {
    std::mt19937_64 random(45);
    for (int i = 0; i < 50'000; ++i) {
        const auto count = static_cast<std::size_t>(1 + random() % 19);
        std::string digits;
        for (std::size_t d = 0; d < count; ++d) {
            // Runs of nines and zeros as well as random digits.
            const std::uint64_t kind = random() % 4;
            digits += kind == 0 ? '9' : kind == 1 ? '0' : static_cast<char>('0' + random() % 10);
        }
        const std::size_t point = random() % (count + 2);  // beyond count: no separator
        const char separator = i % 2 == 0 ? '.' : ',';
        std::string text = digits;
        std::string reference = digits;
        if (point <= count) {
            text.insert(point, 1, separator);
            reference.insert(point, 1, '.');
        }
        Mpfr expected;
        FitExtendedRange(expected.Get(), mpfr_strtofr(expected.Get(), ("0" + reference).c_str(),
                                                      nullptr, 10, MPFR_RNDN));
        const NumberReading reading = ReadNumberText(text, separator);
        ASSERT_EQ(reading.refusal, NumberTextRefusal::None) << text;
        ASSERT_EQ(Hex(reading.value), Hex(Store(expected.Get()))) << text;
    }
}

}  // namespace
}  // namespace radon
