#pragma once

#include <cstdint>
#include <cstring>

#include "arithmetic/extended.h"

namespace radon {

// A chain of checked products, quotients and sums on normal finite values,
// done on the operands' fields (significand, biased exponent, sign) instead
// of the packed format: a value is unpacked once as it enters the chain and
// packed once as it leaves, not at every step.
//
// Each step rounds exactly as the checked operation's inline path in
// extended.h does (the same bits), and the chain holds only while every one
// of them would have taken that path: both operands normal and finite and a
// normal result (RoundsToNormal). A value that enters otherwise, a result at
// the ends of the range or an exact zero sum ends it: `Held()` turns false,
// and the caller computes the same chain again with the checked operations,
// whose results, and whose failures at the first step that fails, are then
// those of the general operations. What a step gives after the chain has
// broken is meaningless but always a normal value, so that the steps after
// it stay defined.
class ExtendedChain {
public:
    struct Value {
        std::uint64_t significand = Extended::IntegerBit;
        int biased = Extended::ExponentBias;
        std::uint32_t sign = 0;  // 0 or Extended::SignBit
    };

    Value In(Extended value) {
        const int biased = value.BiasedExponent();
        Hold(static_cast<unsigned>(biased - 1) <
                 static_cast<unsigned>(Extended::ExponentMask - 1) &&
             (value.Significand() & Extended::IntegerBit) != 0);
        return {value.Significand() | Extended::IntegerBit, biased,
                static_cast<std::uint32_t>(value.SignAndExponent() & Extended::SignBit)};
    }
    // A double straight into the fields, as Extended(double) moves a normal
    // one; a zero, a subnormal double, an infinity or a NaN ends the chain.
    Value In(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        constexpr int FractionBits = 52;
        constexpr int Field = 0x7FF;
        const auto field = static_cast<int>((bits >> FractionBits) & Field);
        Hold(static_cast<unsigned>(field - 1) < static_cast<unsigned>(Field - 1));
        return {(bits | (std::uint64_t{1} << FractionBits)) << (63 - FractionBits),
                field + (Extended::ExponentBias - 1023),
                static_cast<std::uint32_t>((bits >> 63) << 15)};
    }
    static Extended Out(Value value) {
        return Extended::FromBits(
            value.significand,
            static_cast<std::uint16_t>(value.sign | static_cast<std::uint32_t>(value.biased)));
    }
    bool Held() const { return held_; }

    static Value Negate(Value value) {
        value.sign ^= Extended::SignBit;
        return value;
    }

    Value Multiply(Value multiplicand, Value multiplier) {
        const detail::SignificandProduct product =
            detail::ProductOfSignificands(multiplicand.significand, multiplier.significand);
        const int biased =
            multiplicand.biased + multiplier.biased - Extended::ExponentBias + product.top;
        return Rounded(multiplicand.sign ^ multiplier.sign, product.high,
                       detail::RoundsUp(product.high, product.low), biased);
    }

    Value Divide(Value dividend, Value divisor) {
        const detail::SignificandQuotient quotient =
            detail::QuotientOfSignificands(dividend.significand, divisor.significand);
        const int biased =
            dividend.biased - divisor.biased + Extended::ExponentBias - 1 + quotient.wholes;
        return Rounded(dividend.sign ^ divisor.sign, quotient.quotient, quotient.up, biased);
    }

    Value Add(Value augend, Value addend);

private:
    void Hold(bool condition) { held_ = held_ && condition; }

    // PackRounded's steps on the fields; a biased exponent that would not
    // stay normal breaks the chain.
    Value Rounded(std::uint32_t sign, std::uint64_t high, bool up, int biased) {
        Hold(detail::RoundsToNormal(biased));
        high += up ? 1 : 0;
        if (high == 0) {
            high = Extended::IntegerBit;
            ++biased;
        }
        return {high, biased, sign};
    }

    bool held_ = true;
};

// As SumOfNormals, on the fields.
inline ExtendedChain::Value ExtendedChain::Add(Value augend, Value addend) {
    Value larger = augend;
    Value smaller = addend;
    if (larger.biased < smaller.biased ||
        (larger.biased == smaller.biased && larger.significand < smaller.significand)) {
        larger = addend;
        smaller = augend;
    }
    const detail::SignificandSum sum =
        detail::SumOfSignificands(larger.significand, smaller.significand,
                                  larger.biased - smaller.biased, augend.sign != addend.sign);
    if (sum.zero) {  // an exact zero: left to the checked operations
        Hold(false);
        return larger;
    }
    return Rounded(larger.sign, sum.high, detail::RoundsUp(sum.high, sum.low),
                   larger.biased + 1 - sum.shift);
}

}  // namespace radon
