// ExtendedChain's steps by images from GNU MPFR (the same as extended_test's
// for the checked operations; extended_operations_mpfr_test checks far more
// where MPFR is at hand), on every processor the suite runs on: the chain
// gives the image where it holds, holds wherever the checked operations'
// inline paths apply, and gives way beside the ends of the normal range and
// on a zero, a subnormal, an infinity or a NaN as it enters.
#include "arithmetic/extended_chain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "test_support.h"

namespace radon {
namespace {

// The significand carries its integer bit explicitly, and the sign is the top bit of the second
// argument, so a positive image stands for significand * 2^(field - 0x3FFF - 63).
// 0xAAAAAAAAAAAAAAAB with 0x3FFD is thus about (2/3 * 2^64) * 2^-65 = 1/3.
Extended Bits(std::uint64_t significand, std::uint16_t signAndExponent) {
    return Extended::FromBits(significand, signAndExponent);
}

TEST(ExtendedChain, StepsGiveTheImagesWhereTheChainHolds) {
    const Extended justAboveOne = Bits(0x8000000000000001ULL, 0x3FFF);
    const Extended justBelowTwo = Bits(0xFFFFFFFFFFFFFFFFULL, 0x3FFF);
    // The first row by hand: 0x8000000180000000 is 0x100000003 * 2^31, and 0x100000003 squared is
    // 2^64 + 6 * 2^32 + 9, which has 65 bits. Halved to fit 64 bits it ends in 4.5, a tie, which
    // goes to the even 4: 0x8000000300000004.
    const struct {
        const char* name;
        char operation;
        Extended first, second, image;
        // Whether the chain still holds after both entries and the step. False does not mean that
        // the image is out of range: the smallest normal times just below 1 rounds back to the
        // smallest normal, and the chain gives way all the same. In such rows the image only
        // documents the result; it is not compared.
        bool holds;
    } rows[] = {
        {"odd 33-bit significands: a tie, to even", '*', Bits(0x8000000180000000ULL, 0x3FFF),
         Bits(0x8000000180000000ULL, 0x3FFF), Bits(0x8000000300000004ULL, 0x3FFF), true},
        {"(2 - 2^-63)^2, carried out of the top", '*', justBelowTwo, justBelowTwo,
         Bits(0xFFFFFFFFFFFFFFFEULL, 0x4000), true},
        {"the largest value times just above 1", '*', Extended::Max(), justAboveOne,
         Extended::Infinity(), false},
        {"the smallest normal times just below 1", '*', Extended::MinNormal(),
         Bits(0xFFFFFFFFFFFFFFFFULL, 0x3FFE), Extended::MinNormal(), false},
        {"1/3", '/', Extended(1), Extended(3), Bits(0xAAAAAAAAAAAAAAABULL, 0x3FFD), true},
        {"(2 - 2^-63) / (1 + 2^-63)", '/', justBelowTwo, justAboveOne,
         Bits(0xFFFFFFFFFFFFFFFDULL, 0x3FFF), true},
        {"52388/1000", '/', Extended(52388), Extended(1000), Bits(0xD18D4FDF3B645A1DULL, 0x4004),
         true},
        {"the smallest normal / 3: subnormal", '/', Extended::MinNormal(), Extended(3),
         Bits(0x2AAAAAAAAAAAAAABULL, 0x0000), false},
        {"1 + (2^-64 + 2^-127): beyond halfway by a bit that falls off", '+', Extended(1),
         Bits(0x8000000000000001ULL, 0x3FFF - 64), Bits(0x8000000000000001ULL, 0x3FFF), true},
        {"1 + 2^-64: a tie, to even", '+', Extended(1), Bits(0x8000000000000000ULL, 0x3FFF - 64),
         Extended(1), true},
        {"1 - (2^-65 + 2^-128)", '-', Extended(1), Bits(0x8000000000000001ULL, 0x3FFF - 65),
         Bits(0xFFFFFFFFFFFFFFFFULL, 0x3FFE), true},
        {"(1 + 2^-63) - 1, cancellation", '-', justAboveOne, Extended(1),
         Bits(0x8000000000000000ULL, 0x3FC0), true},
        {"1 - 1: an exact zero", '-', Extended(1), Extended(1), Extended(), false},
        {"the largest value twice", '+', Extended::Max(), Extended::Max(), Extended::Infinity(),
         false},
        {"zero times 3", '*', Extended(), Extended(3), Extended(), false},
        {"a subnormal times 3", '*', Bits(1, 0), Extended(3), Bits(3, 0), false},
    };
    for (const auto& row : rows) {
        // A chain for each row, so that one row's break cannot show up in the next row's Held().
        ExtendedChain chain;
        const ExtendedChain::Value a = chain.In(row.first);
        const ExtendedChain::Value b = chain.In(row.second);
        ExtendedChain::Value result;
        switch (row.operation) {
            case '+':
                result = chain.Add(a, b);
                break;
            case '-':
                // Subtraction is addition of the negated operand; Negate is static and so has no
                // chain to break.
                result = chain.Add(a, ExtendedChain::Negate(b));
                break;
            case '*':
                result = chain.Multiply(a, b);
                break;
            default:
                result = chain.Divide(a, b);
                break;
        }
        // Asked only after the step, so the answer covers the entry of both operands as well.
        EXPECT_EQ(chain.Held(), row.holds) << row.name;
        if (row.holds) {
            EXPECT_EQ(Hex(ExtendedChain::Out(result)), Hex(row.image)) << row.name;
        }
    }
}

// A double enters as Extended(double) makes it; only normal finite ones.
TEST(ExtendedChain, DoublesEnterAsTheirExtendedValues) {
    // The two limits of the normal doubles lie far inside the extended exponent range, so both
    // must hold.
    const double holding[] = {1.0, -0.1, 304.2, std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::min()};
    for (const double value : holding) {
        ExtendedChain chain;
        // This entry must come before the Held() below, which would otherwise judge a chain that
        // nothing has entered.
        EXPECT_EQ(Hex(ExtendedChain::Out(chain.In(value))), Hex(Extended(value))) << value;
        EXPECT_TRUE(chain.Held()) << value;
    }
    // The subnormal double 2^-1074 would be a normal extended value, yet it must break the chain:
    // what counts is the form of the double itself.
    const double breaking[] = {0.0, -0.0, std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    for (const double value : breaking) {
        ExtendedChain chain;
        // The entry alone must break the chain, with no step after it, so the returned value is
        // dropped.
        chain.In(value);
        EXPECT_FALSE(chain.Held()) << value;
    }
}

}  // namespace
}  // namespace radon
