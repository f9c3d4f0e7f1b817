#pragma once

// What the extended operations (extended.cpp) and the elementary functions
// built on them (elementary_functions.cpp, exp_by_table.cpp, power_of_ten.cpp)
// share: the unpacked form, the one rounding step and the x87 unit's rules.
// Not for use outside the arithmetic.

#include <cstdint>
#include <optional>

#include "arithmetic/extended.h"
#include "arithmetic/wide_integer.h"

namespace radon::detail {

inline constexpr int WideBits = 128;
inline constexpr int HalfBits = 64;
inline constexpr int SignificandBits = 64;
inline constexpr int MaxBiasedExponent = Extended::ExponentMask;  // infinities and NaNs
// A normal value is m * 2^(E - EncodingOffset), a subnormal m * 2^(1 - EncodingOffset).
inline constexpr int EncodingOffset = Extended::ExponentBias + SignificandBits - 1;

// The x87 unit's own rules: the NaNs' in extended_internal.cpp, the refused
// encodings' here, inline, as every operation asks first.
// The NaN an invalid operation gives: sign set, significand 0xC000000000000000.
extern const Extended DefaultNaN;
// An encoding the unit refuses as an operand: a clear integer bit with an
// exponent that is not zero (unnormals, pseudo-infinities, pseudo-NaNs).
inline bool Unsupported(Extended value) {
    return value.BiasedExponent() != 0 && (value.Significand() & Extended::IntegerBit) == 0;
}
// A NaN with its quiet bit set, payload and sign kept.
Extended Quieted(Extended nan);
// The NaN an operation with a NaN operand gives.
Extended PropagateNaN(Extended first, Extended second);

inline std::uint16_t SignField(bool negative) { return negative ? Extended::SignBit : 0; }
inline Extended Zero(bool negative) { return Extended::FromBits(0, SignField(negative)); }
inline Extended Infinity(bool negative) {
    return Extended::FromBits(Extended::IntegerBit,
                              static_cast<std::uint16_t>(SignField(negative) | MaxBiasedExponent));
}

// A finite value as sign * significand * 2^exponent.
struct Unpacked {
    bool negative = false;
    std::uint64_t significand = 0;
    int exponent = 0;
};

// These small steps and the rounding step below are defined here, inline:
// every operation goes through them, and a call to each cost more than its
// work.
inline Unpacked Unpack(Extended value) {
    const int biased = value.BiasedExponent();
    return {value.IsNegative(), value.Significand(), (biased == 0 ? 1 : biased) - EncodingOffset};
}
// The same value with the significand's top bit set (a non-zero significand).
inline Unpacked Normalized(Unpacked value) {
    if (value.significand == 0) return value;  // zero has no top bit to move up
    const int shift = LeadingZeros(value.significand);
    value.significand <<= shift;
    value.exponent -= shift;
    return value;
}

// Rounds sign * value * 2^exponent to the extended format, to nearest with
// ties to even; `sticky` says that something non-zero lies below value's last
// bit. Overflows to an infinity, underflows gradually to subnormals and zero.
// The one rounding step of every operation.
inline Extended RoundPack(bool negative, Wide value, int exponent, bool sticky) {
    if (value == 0) return Zero(negative);
    const int shift = LeadingZeros(value);
    value <<= shift;
    exponent -= shift;
    // value now has its top bit at 127: the significand is its upper half.
    int biased = exponent + HalfBits + EncodingOffset;
    if (biased >= MaxBiasedExponent) return Infinity(negative);
    if (biased <= 0) {
        // Subnormal: the significand moves right until the exponent is the
        // smallest one; what falls off only counts for the rounding.
        const int extra = 1 - biased;
        if (extra >= WideBits) {
            sticky = true;
            value = 0;
        } else {
            sticky = sticky || (value & ((Wide{1} << extra) - 1)) != 0;
            value >>= extra;
        }
        biased = 0;
    }
    auto significand = static_cast<std::uint64_t>(value >> HalfBits);
    const auto below = static_cast<std::uint64_t>(value);
    const bool half = (below >> (HalfBits - 1)) != 0;
    const bool beyondHalf = (below << 1) != 0 || sticky;
    if (half && (beyondHalf || (significand & 1) != 0)) {
        ++significand;
        if (significand == 0) {  // carried out of the top: 2^64 = 2^63 * 2
            significand = Extended::IntegerBit;
            if (++biased >= MaxBiasedExponent) return Infinity(negative);
        } else if (biased == 0 && (significand & Extended::IntegerBit) != 0) {
            biased = 1;  // a subnormal rounded up to the smallest normal value
        }
    }
    if (significand == 0) return Zero(negative);
    return Extended::FromBits(significand,
                              static_cast<std::uint16_t>(SignField(negative) | biased));
}

// e^x by its table route (exp_by_table.cpp), unrounded: value * 2^scale
// for a finite x with 2^-70 <= |x| < 2^14, within 6 * 2^scale of e^x at Full
// precision and within 2^49.55 * 2^scale at Quick, which nearly always
// decides the rounding as well and costs six wide products fewer (the
// bounds worked out there); nothing when the reduced argument is out of
// bounds (never seen).
struct ExpTableValue {
    Wide value = 0;
    int scale = 0;
};
enum class ExpTablePrecision { Quick, Full };
std::optional<ExpTableValue> ExpTableApproximation(Extended exponent, ExpTablePrecision precision);

// e^x by its table route alone (exp_by_table.cpp), for a finite x
// with 2^-70 <= |x| < 2^14: the correctly rounded result, Quick first, then
// Full, or nothing when the error bound of both leaves the rounding open
// (then Exp decides with its series). Exp's own parts, and the tests' window onto which one
// decided.
std::optional<Extended> ExpByTable(Extended exponent);

}  // namespace radon::detail
