#pragma once

#include <compare>
#include <cstdint>
#include <cstring>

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
    Extended(int value);  // NOLINT(google-explicit-constructor)
    static Extended FromUnsigned(std::uint64_t value);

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

    // IEEE comparison: NaN is unordered, -0 equals +0.
    friend bool operator==(Extended left, Extended right);
    friend std::partial_ordering operator<=>(Extended left, Extended right);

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
Extended CheckedAdd(Extended augend, Extended addend);
Extended CheckedMultiply(Extended multiplicand, Extended multiplier);
Extended CheckedDivide(Extended dividend, Extended divisor);
Extended CheckedSqrt(Extended radicand);
Extended CheckedExp(Extended exponent);

}  // namespace radon
