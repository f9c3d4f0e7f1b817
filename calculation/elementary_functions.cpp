// The elementary functions of the extended format: e^x and the powers of
// ten, each correctly rounded, in integer arithmetic on top of the format's
// one rounding step.
#include <vector>

#include "calculation/extended.h"
#include "calculation/extended_internal.h"
#include "calculation/wide_integer.h"

namespace radon {

namespace {

using detail::DefaultNaN;
using detail::EncodingOffset;
using detail::HalfBits;
using detail::Infinity;
using detail::Normalized;
using detail::Quieted;
using detail::RoundPack;
using detail::SignedWide;
using detail::SignificandBits;
using detail::Unpack;
using detail::Unpacked;
using detail::Unsupported;
using detail::Wide;
using detail::WideBits;
using detail::Zero;

}  // namespace

namespace {

// Fixed-point numbers with 112 fraction bits in a signed 128-bit integer:
// room for |x| < 2^14 and for e^r with |r| < 1 to about 2^-110.
constexpr int FractionBits = 112;
constexpr SignedWide One = SignedWide{1} << FractionBits;

// ln 2 * 2^112, cut into a high part and the next 64 bits below it, so that
// k * ln 2 stays exact to 2^-170 for every k the range reduction meets.
constexpr Wide Ln2High = (Wide{0xB17217F7D1CFULL} << 64) | 0x79ABC9E3B39803F2ULL;
constexpr Wide Ln2Low = 0xF6AF40F343267298ULL;

// a * b / 2^112 for fixed-point values below 2^113 in magnitude, truncated
// towards zero (an error below three units of the last place).
SignedWide MultiplyFixed(SignedWide a, SignedWide b) {
    const bool negative = (a < 0) != (b < 0);
    const Wide x = static_cast<Wide>(a < 0 ? -a : a);
    const Wide y = static_cast<Wide>(b < 0 ? -b : b);
    const Wide xHigh = x >> HalfBits;
    const Wide xLow = static_cast<std::uint64_t>(x);
    const Wide yHigh = y >> HalfBits;
    const Wide yLow = static_cast<std::uint64_t>(y);
    // x * y = xHigh*yHigh * 2^128 + (xHigh*yLow + xLow*yHigh) * 2^64 + xLow*yLow
    const Wide product = ((xHigh * yHigh) << (WideBits - FractionBits)) +
                         ((xHigh * yLow + xLow * yHigh) >> (FractionBits - HalfBits)) +
                         ((xLow * yLow) >> FractionBits);
    const auto magnitude = static_cast<SignedWide>(product);
    return negative ? -magnitude : magnitude;
}

// The least exponent for which e^x is still 1 after rounding: below 2^-70 the
// series beyond 1 is far under half a unit of the last place of 1.
constexpr int TinyExponentLimit = -70;
// From |x| >= 2^14 on e^x leaves the extended range either way.
constexpr int HugeExponentLimit = 14;

}  // namespace

Extended Exp(Extended exponent) {
    if (Unsupported(exponent)) return DefaultNaN;
    if (exponent.IsNaN()) return Quieted(exponent);
    if (exponent.IsInfinite()) return exponent.IsNegative() ? Zero(false) : exponent;
    if (exponent.IsZero()) return Extended(1);
    const Unpacked x = Normalized(Unpack(exponent));
    const int topBit = x.exponent + SignificandBits - 1;  // 2^topBit <= |x| < 2^(topBit+1)
    if (topBit >= HugeExponentLimit) return x.negative ? Zero(false) : Infinity(false);
    if (topBit < TinyExponentLimit) return Extended(1);

    // x in fixed point; bits below 2^-112 only exist for |x| < 2^-49, where
    // they are far under the last place of a result near 1.
    const int shift = x.exponent + FractionBits;
    const Wide magnitude =
        shift >= 0 ? Wide{x.significand} << shift : Wide{x.significand} >> -shift;
    const SignedWide fixed =
        x.negative ? -static_cast<SignedWide>(magnitude) : static_cast<SignedWide>(magnitude);

    // x = k ln 2 + r with |r| <= ln 2 / 2; then e^x = 2^k e^r.
    const auto ln2 = static_cast<SignedWide>(Ln2High);
    const SignedWide halfLn2 = ln2 / 2;
    const SignedWide k = (fixed + (fixed < 0 ? -halfLn2 : halfLn2)) / ln2;
    const SignedWide r = fixed - k * ln2 - ((k * static_cast<SignedWide>(Ln2Low)) >> HalfBits);

    // e^r = sum r^n / n!, until the terms vanish (about 30 of them).
    SignedWide sum = One;
    SignedWide term = One;
    for (int n = 1; term != 0; ++n) {
        term = MultiplyFixed(term, r) / n;
        sum += term;
    }
    // e^x is never exact for x != 0: something always lies below.
    return RoundPack(false, static_cast<Wide>(sum), static_cast<int>(k) - FractionBits, true);
}

Extended PowerOfTen(int exponent) {
    constexpr int ExactLimit = 27;     // 5^27 < 2^63
    constexpr int BeyondRange = 4933;  // 10^4933 > the largest extended value
    constexpr std::uint64_t FivePower27 = 7450580596923828125ULL;
    if (exponent <= 0) return Extended(1);
    if (exponent >= BeyondRange) return Infinity(false);
    std::uint64_t smallPower = 1;
    for (int i = 0; i < exponent % ExactLimit; ++i) smallPower *= 5;
    if (exponent <= ExactLimit) {
        if (exponent == ExactLimit) smallPower = FivePower27;
        return RoundPack(false, smallPower, exponent, false);
    }
    // 10^p = 5^p * 2^p: 5^p exactly, in 64-bit limbs (least significant
    // first), then rounded once from its top 128 bits and the rest.
    std::vector<std::uint64_t> limbs{smallPower};
    const auto multiply = [&limbs](std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (std::uint64_t& limb : limbs) {
            const Wide product = Wide{limb} * factor + carry;
            limb = static_cast<std::uint64_t>(product);
            carry = static_cast<std::uint64_t>(product >> HalfBits);
        }
        if (carry != 0) limbs.push_back(carry);
    };
    for (int i = 0; i < exponent / ExactLimit; ++i) multiply(FivePower27);
    const std::size_t count = limbs.size();
    Wide top = limbs[count - 1];
    int below = static_cast<int>(count - 1) * HalfBits;
    if (count >= 2) {
        top = (top << HalfBits) | limbs[count - 2];
        below -= HalfBits;
    }
    bool sticky = false;
    for (std::size_t i = 0; i + 2 < count; ++i) sticky = sticky || limbs[i] != 0;
    return RoundPack(false, top, exponent + below, sticky);
}

}  // namespace radon
