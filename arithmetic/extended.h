#pragma once

#include <compare>
#include <cstdint>
#include <cstring>

#include "arithmetic/wide_integer.h"

namespace radon {

// The 80-bit extended format of the x87 unit, in software, so that every
// platform computes the same bits: a 64-bit significand with its integer bit
// explicit, a 15-bit exponent biased by 16383 and a sign.
//
//   bits 79    sign
//   bits 78-64 biased exponent: 0 for zero and subnormals (value m * 2^-16445),
//              1 to 32766 for normal values (integer bit set, value
//              m * 2^(E - 16446)), 32767 for infinities (m = 2^63) and NaNs
//   bits 63-0  significand m, bit 63 the integer bit
//
// Every operation is correctly rounded to nearest, ties to even, with
// gradual underflow, exactly as the x87 unit does at 64-bit precision; NaN
// operands propagate as there (a signalling NaN comes back quiet, of two NaNs
// the one with the larger significand), and an invalid operation gives the
// unit's default NaN (sign set, significand 0xC000000000000000). Encodings
// the unit does not support (a clear integer bit with a non-zero exponent)
// are invalid operands.
class Extended {
public:
    static constexpr int ExponentBias = 16383;
    static constexpr std::uint16_t SignBit = 0x8000;
    static constexpr std::uint16_t ExponentMask = 0x7FFF;
    static constexpr std::uint64_t IntegerBit = 0x8000000000000000ULL;
    static constexpr std::uint64_t QuietBit = 0x4000000000000000ULL;

    constexpr Extended() = default;  // +0
    // Exact: every double and every 64-bit integer is an extended value.
    // A normal double, the common case in every row of a sheet, is moved
    // here, inline: its 53 bits to the top, its exponent re-biased.
    Extended(double value) {  // NOLINT(google-explicit-constructor): as a built-in widening
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        const auto field = static_cast<int>((bits >> DoubleFractionBits) & DoubleExponentField);
        if (field == 0 || field == DoubleExponentField) {
            *this = FromZeroSubnormalOrSpecial(value);
            return;
        }
        significand_ = (bits | DoubleIntegerBit) << (SignificandShift);
        signAndExponent_ = static_cast<std::uint16_t>(((bits >> DoubleSignShift) << SignShift) |
                                                      static_cast<unsigned>(field + Rebias));
    }
    // An integer, inline as well: its bits moved up until the top one is
    // the integer bit.
    Extended(int value)  // NOLINT(google-explicit-constructor)
        : Extended(FromMagnitude(value < 0,
                                 value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value))) {}
    static Extended FromUnsigned(std::uint64_t value) { return FromMagnitude(false, value); }

    static constexpr Extended FromBits(std::uint64_t significand, std::uint16_t signAndExponent) {
        Extended value;
        value.significand_ = significand;
        value.signAndExponent_ = signAndExponent;
        return value;
    }
    constexpr std::uint64_t Significand() const { return significand_; }
    constexpr std::uint16_t SignAndExponent() const { return signAndExponent_; }

    static constexpr Extended Infinity() { return FromBits(IntegerBit, ExponentMask); }
    static constexpr Extended QuietNaN() { return FromBits(IntegerBit | QuietBit, ExponentMask); }
    // The largest finite value and the smallest normal one.
    static constexpr Extended Max() { return FromBits(~0ULL, ExponentMask - 1); }
    static constexpr Extended MinNormal() { return FromBits(IntegerBit, 1); }

    constexpr bool IsNegative() const { return (signAndExponent_ & SignBit) != 0; }
    constexpr int BiasedExponent() const { return signAndExponent_ & ExponentMask; }
    constexpr bool IsNaN() const {
        return BiasedExponent() == ExponentMask && (significand_ << 1) != 0;
    }
    constexpr bool IsInfinite() const {
        return BiasedExponent() == ExponentMask && significand_ == IntegerBit;
    }
    constexpr bool IsFinite() const { return BiasedExponent() != ExponentMask; }
    constexpr bool IsZero() const { return BiasedExponent() == 0 && significand_ == 0; }

    constexpr Extended operator-() const {
        return FromBits(significand_, static_cast<std::uint16_t>(signAndExponent_ ^ SignBit));
    }
    friend Extended operator+(Extended augend, Extended addend);
    friend Extended operator-(Extended minuend, Extended subtrahend);
    friend Extended operator*(Extended multiplicand, Extended multiplier);
    friend Extended operator/(Extended dividend, Extended divisor);

    // IEEE comparison: NaN is unordered, -0 equals +0. (Inline below: two
    // normal finite values compare by sign, exponent and significand.)
    friend inline bool operator==(Extended left, Extended right);
    friend inline std::partial_ordering operator<=>(Extended left, Extended right);

    // Rounded to the nearest double, ties to even, subnormal doubles
    // included; a finite value beyond the double range becomes an infinity
    // (RoundToDouble reports that as an overflow).
    // A normal value in the normal double range (the common case) is
    // rounded here, inline: its top 53 bits, to nearest with ties to even on
    // the 11 below; a carry out of them moves the exponent up (to infinity
    // from the largest).
    double ToDouble() const {
        const int field = BiasedExponent() - Rebias;
        if ((significand_ & IntegerBit) == 0 || field <= 0 || field >= DoubleExponentField) {
            return ToDoubleOtherwise();
        }
        constexpr std::uint64_t Half = std::uint64_t{1} << (SignificandShift - 1);
        std::uint64_t mantissa = significand_ >> SignificandShift;
        const std::uint64_t dropped = significand_ & ((std::uint64_t{1} << SignificandShift) - 1);
        if (dropped > Half || (dropped == Half && (mantissa & 1) != 0)) ++mantissa;
        // The integer bit (bit 52) adds into the exponent field: field - 1
        // plus it is the field, and a carry into bit 53 adds one more.
        const std::uint64_t bits =
            (static_cast<std::uint64_t>(IsNegative() ? 1 : 0) << DoubleSignShift) |
            ((static_cast<std::uint64_t>(field - 1) << DoubleFractionBits) + mantissa);
        double result = 0;
        std::memcpy(&result, &bits, sizeof result);
        return result;
    }

private:
    // The double format's fields, for the two conversions above.
    static constexpr int DoubleFractionBits = 52;
    static constexpr int DoubleExponentField = 0x7FF;
    static constexpr int DoubleSignShift = 63;
    static constexpr int SignShift = 15;
    static constexpr std::uint64_t DoubleIntegerBit = std::uint64_t{1} << DoubleFractionBits;
    static constexpr int SignificandShift = 63 - DoubleFractionBits;  // 11
    static constexpr int Rebias = ExponentBias - 1023;

    // The conversions' other cases: zeros, subnormals, infinities and NaNs
    // of a double; and every extended value the inline rounding leaves.
    static Extended FromZeroSubnormalOrSpecial(double value);
    static Extended FromMagnitude(bool negative, std::uint64_t magnitude) {
        const std::uint16_t sign = negative ? SignBit : 0;
        if (magnitude == 0) return FromBits(0, sign);
        const int shift = detail::LeadingZeros(magnitude);
        return FromBits(magnitude << shift,
                        static_cast<std::uint16_t>(sign | (ExponentBias + 63 - shift)));
    }
    double ToDoubleOtherwise() const;

    std::uint64_t significand_ = 0;
    std::uint16_t signAndExponent_ = 0;
};

// The square root, correctly rounded like the four operations above (as the
// x87 unit's FSQRT): sqrt(+0) = +0, sqrt(-0) = -0, sqrt(+inf) = +inf; a
// negative operand other than -0 (-inf included) gives the default NaN, a
// NaN propagates made quiet.
//   Sqrt(4) = 2     Sqrt(2) = 0x3FFF:B504F333F9DE6484     Sqrt(-1) = NaN
Extended Sqrt(Extended radicand);

// The elementary functions: e^x in elementary_functions.cpp (its fast route in
// exp_by_table.cpp), the powers of ten in power_of_ten.cpp.
// e^x, correctly rounded: +inf gives +inf, -inf gives +0, a NaN propagates.
Extended Exp(Extended exponent);

// 10^exponent for exponent >= 0: exact up to 10^27, correctly rounded above,
// infinite once it leaves the extended range (from 10^4933 on).
Extended PowerOfTen(int exponent);

// The checked operations the calculation uses. Each computes the operation
// above and then classifies its result the way the x87 unit flags it with its
// exceptions masked:
//   - a finite non-zero value divided by zero           -> EZeroDivide
//   - a NaN made from operands that are not NaN          -> EInvalidOp
//     (0/0, 0 * inf, inf - inf, the square root of a negative value)
//   - an infinite result from finite operands            -> EOverflow
// Underflow and inexact results are not failures: a result too small for the
// format becomes a subnormal or zero and the calculation goes on.
//
// The sum, the product and the quotient of two normal finite operands with a
// normal result, nearly every one a sheet's row computes, are rounded here,
// inline, without a call; every other case (zeros, subnormals, infinities,
// NaNs, refused encodings, results at the ends of the range) goes to the
// general operation in extended.cpp, which gives the same bits.
inline Extended CheckedAdd(Extended augend, Extended addend);
inline Extended CheckedMultiply(Extended multiplicand, Extended multiplier);
inline Extended CheckedDivide(Extended dividend, Extended divisor);
Extended CheckedSqrt(Extended radicand);
Extended CheckedExp(Extended exponent);

namespace detail {

// The checked operations' general cases (extended.cpp): every operand, every
// result, the failures raised.
Extended CheckedAddOtherwise(Extended augend, Extended addend);
Extended CheckedMultiplyOtherwise(Extended multiplicand, Extended multiplier);
Extended CheckedDivideOtherwise(Extended dividend, Extended divisor);

// Both operands normal and finite: integer bit set, exponent field neither
// 0 nor all ones. Their sums, products and quotients are never NaN.
inline bool BothNormalFinite(Extended first, Extended second) {
    constexpr unsigned NormalFields = Extended::ExponentMask - 1;  // 1 to 32766, less one
    return static_cast<unsigned>(first.BiasedExponent() - 1) < NormalFields &&
           static_cast<unsigned>(second.BiasedExponent() - 1) < NormalFields &&
           ((first.Significand() & second.Significand()) & Extended::IntegerBit) != 0;
}

// A biased exponent of a normal result that stays normal after the rounding:
// 1 to 32765 (a carry out of the significand adds one). Below, the result is
// subnormal and rounds at another bit; above, it may overflow. Both are left
// to the general operations.
inline bool RoundsToNormal(int biased) {
    return static_cast<unsigned>(biased - 1) < static_cast<unsigned>(Extended::ExponentMask - 2);
}

// The significand `high` (top bit set) plus one when `up`, as an extended
// value with `biased` (RoundsToNormal) and the sign bit `sign`: a carry out
// of the top gives 2^64 = 2^63 * 2, the next exponent.
inline Extended PackRounded(std::uint16_t sign, std::uint64_t high, bool up, int biased) {
    high += up ? 1 : 0;
    if (high == 0) {
        high = Extended::IntegerBit;
        ++biased;
    }
    return Extended::FromBits(high, static_cast<std::uint16_t>(sign | biased));
}

// Rounding to nearest, ties to even, of a significand `high` with the bits
// `low` below it (the rounding bit on top, then everything else, a sticky
// bit folded in): up when they are beyond half, or half with `high` odd.
inline bool RoundsUp(std::uint64_t high, std::uint64_t low) {
    return (low >> 63) != 0 && ((low << 1) != 0 || (high & 1) != 0);
}

// The three fast paths: true and the correctly rounded result in `result`
// for two normal finite operands whose result is normal (RoundsToNormal);
// false, and `result` untouched, for everything else.
// Two 64-bit significands with their top bits set: a product in
// [2^126, 2^128), moved up by one bit when below 2^127; `top` is 1 when it
// was not (the exponent's carry).
struct SignificandProduct {
    std::uint64_t high, low;
    int top;
};
inline SignificandProduct ProductOfSignificands(std::uint64_t multiplicand,
                                                std::uint64_t multiplier) {
    const Wide product = Wide{multiplicand} * multiplier;
    auto high = static_cast<std::uint64_t>(product >> 64);
    auto low = static_cast<std::uint64_t>(product);
    const auto top = static_cast<int>(high >> 63);
    const int shift = 1 - top;
    high = (high << shift) | ((low >> 63) & static_cast<std::uint64_t>(shift));
    low <<= shift;
    return {high, low, top};
}

inline bool ProductOfNormals(Extended multiplicand, Extended multiplier, Extended& result) {
    if (!BothNormalFinite(multiplicand, multiplier)) return false;
    const SignificandProduct product =
        ProductOfSignificands(multiplicand.Significand(), multiplier.Significand());
    const int biased = multiplicand.BiasedExponent() + multiplier.BiasedExponent() -
                       Extended::ExponentBias + product.top;
    if (!RoundsToNormal(biased)) return false;
    const auto sign = static_cast<std::uint16_t>(
        (multiplicand.SignAndExponent() ^ multiplier.SignAndExponent()) & Extended::SignBit);
    result = PackRounded(sign, product.high, RoundsUp(product.high, product.low), biased);
    return true;
}

// x / y for two significands with their top bits set, which lies in
// (1/2, 2): x * 2^63 / y when x >= y (`wholes` 1, the exponent's carry),
// x * 2^64 / y otherwise is a quotient of 64 bits with its top bit set, from
// one 128-by-64-bit division (its upper half below the divisor, so the
// quotient fits). The remainder r decides the rounding: the rest r / y is
// beyond half when r > y - r. It is never exactly half: that would make
// x * 2^k = (q + 1/2) y, an odd number of 65 bits or more times y's odd
// part, which no 64-bit x is.
struct SignificandQuotient {
    std::uint64_t quotient;
    bool up;
    int wholes;
};
inline SignificandQuotient QuotientOfSignificands(std::uint64_t x, std::uint64_t y) {
    const int wholes = x >= y ? 1 : 0;
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = DivideWide(x >> wholes, wholes != 0 ? x << 63 : 0, y, remainder);
    return {quotient, remainder > y - remainder, wholes};
}

inline bool QuotientOfNormals(Extended dividend, Extended divisor, Extended& result) {
    if (!BothNormalFinite(dividend, divisor)) return false;
    const SignificandQuotient quotient =
        QuotientOfSignificands(dividend.Significand(), divisor.Significand());
    const int biased = dividend.BiasedExponent() - divisor.BiasedExponent() +
                       Extended::ExponentBias - 1 + quotient.wholes;
    if (!RoundsToNormal(biased)) return false;
    const auto sign = static_cast<std::uint16_t>(
        (dividend.SignAndExponent() ^ divisor.SignAndExponent()) & Extended::SignBit);
    result = PackRounded(sign, quotient.quotient, quotient.up, biased);
    return true;
}

// The sum (or, with `subtract`, the difference) of two significands with
// their top bits set, the smaller `distance` binary places below the
// larger: both 63 bits up in 128 (bits 126 to 63), the smaller moved down to
// the larger's exponent, exact up to 63 bits apart; further apart, what
// falls off is folded into the lowest bit, far below the rounding bit of any
// sum or difference (which loses at most one bit to cancellation there).
// The result moved up `shift` places to its top bit (the exponent is the
// larger's + 1 - shift); `zero` for an exact zero difference.
struct SignificandSum {
    std::uint64_t high, low;
    int shift;
    bool zero;
};
inline SignificandSum SumOfSignificands(std::uint64_t larger, std::uint64_t smaller, int distance,
                                        bool subtract) {
    Wide aligned = 1;  // 127 bits apart and more: only the sticky bit
    if (distance <= 63) {
        aligned = (Wide{smaller} << 63) >> distance;
    } else if (distance < 127) {
        aligned = (smaller >> (distance - 63)) | ((smaller << (127 - distance)) != 0 ? 1U : 0U);
    }
    const Wide top = Wide{larger} << 63;
    Wide sum = 0;
    int shift = 0;
    if (subtract) {
        sum = top - aligned;
        if (sum == 0) return {0, 0, 0, true};
        shift = LeadingZeros(sum);
    } else {
        sum = top + aligned;  // below 2^128
        shift = 1 - static_cast<int>(sum >> 127);
    }
    sum <<= shift;
    return {static_cast<std::uint64_t>(sum >> 64), static_cast<std::uint64_t>(sum), shift, false};
}

inline bool SumOfNormals(Extended augend, Extended addend, Extended& result) {
    if (!BothNormalFinite(augend, addend)) return false;
    // The larger magnitude first: exponent fields, then significands.
    Extended larger = augend;
    Extended smaller = addend;
    if (larger.BiasedExponent() < smaller.BiasedExponent() ||
        (larger.BiasedExponent() == smaller.BiasedExponent() &&
         larger.Significand() < smaller.Significand())) {
        larger = addend;
        smaller = augend;
    }
    const bool subtract =
        ((augend.SignAndExponent() ^ addend.SignAndExponent()) & Extended::SignBit) != 0;
    const SignificandSum sum =
        SumOfSignificands(larger.Significand(), smaller.Significand(),
                          larger.BiasedExponent() - smaller.BiasedExponent(), subtract);
    if (sum.zero) {
        result = Extended();  // an exact zero is +0 when rounding to nearest
        return true;
    }
    const int biased = larger.BiasedExponent() + 1 - sum.shift;
    if (!RoundsToNormal(biased)) return false;
    const auto sign = static_cast<std::uint16_t>(larger.SignAndExponent() & Extended::SignBit);
    result = PackRounded(sign, sum.high, RoundsUp(sum.high, sum.low), biased);
    return true;
}

}  // namespace detail

namespace detail {

// Comparisons with a zero, an infinity, a NaN or a refused encoding
// (extended.cpp).
std::partial_ordering CompareOtherwise(Extended left, Extended right);

}  // namespace detail

inline std::partial_ordering operator<=>(Extended left, Extended right) {
    if (!detail::BothNormalFinite(left, right)) return detail::CompareOtherwise(left, right);
    if (left.IsNegative() != right.IsNegative()) {
        return left.IsNegative() ? std::partial_ordering::less : std::partial_ordering::greater;
    }
    // The same sign: the magnitudes order as (exponent, significand) do;
    // below zero the larger magnitude is the smaller value, so the two are
    // compared the other way round.
    const Extended first = left.IsNegative() ? right : left;
    const Extended second = left.IsNegative() ? left : right;
    if (first.BiasedExponent() != second.BiasedExponent()) {
        return first.BiasedExponent() <=> second.BiasedExponent();
    }
    return first.Significand() <=> second.Significand();
}

inline bool operator==(Extended left, Extended right) {
    return (left <=> right) == std::partial_ordering::equivalent;
}

inline Extended CheckedAdd(Extended augend, Extended addend) {
    Extended sum;
    if (detail::SumOfNormals(augend, addend, sum)) return sum;
    return detail::CheckedAddOtherwise(augend, addend);
}

inline Extended CheckedMultiply(Extended multiplicand, Extended multiplier) {
    Extended product;
    if (detail::ProductOfNormals(multiplicand, multiplier, product)) return product;
    return detail::CheckedMultiplyOtherwise(multiplicand, multiplier);
}

inline Extended CheckedDivide(Extended dividend, Extended divisor) {
    Extended quotient;
    if (detail::QuotientOfNormals(dividend, divisor, quotient)) return quotient;
    return detail::CheckedDivideOtherwise(dividend, divisor);
}

}  // namespace radon
