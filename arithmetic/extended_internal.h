#pragma once

// What the extended operations (extended.cpp) and the elementary functions
// built on them (elementary_functions.cpp) share: the unpacked form, the one
// rounding step and the x87 unit's rules. Not for use outside the arithmetic.

#include <cstdint>

#include "arithmetic/extended.h"
#include "arithmetic/wide_integer.h"

namespace radon::detail {

inline constexpr int WideBits = 128;
inline constexpr int HalfBits = 64;
inline constexpr int SignificandBits = 64;
inline constexpr int MaxBiasedExponent = Extended::ExponentMask;  // infinities and NaNs
// A normal value is m * 2^(E - EncodingOffset), a subnormal m * 2^(1 - EncodingOffset).
inline constexpr int EncodingOffset = Extended::ExponentBias + SignificandBits - 1;

// The x87 unit's own rules, defined together in extended.cpp.
// The NaN an invalid operation gives: sign set, significand 0xC000000000000000.
extern const Extended DefaultNaN;
// An encoding the unit refuses as an operand: a clear integer bit with an
// exponent that is not zero (unnormals, pseudo-infinities, pseudo-NaNs).
bool Unsupported(Extended value);
// A NaN with its quiet bit set, payload and sign kept.
Extended Quieted(Extended nan);
// The NaN an operation with a NaN operand gives.
Extended PropagateNaN(Extended first, Extended second);

inline std::uint16_t SignField(bool negative) { return negative ? Extended::SignBit : 0; }
Extended Zero(bool negative);
Extended Infinity(bool negative);

// A finite value as sign * significand * 2^exponent.
struct Unpacked {
    bool negative = false;
    std::uint64_t significand = 0;
    int exponent = 0;
};

Unpacked Unpack(Extended value);
// The same value with the significand's top bit set (a non-zero significand).
Unpacked Normalized(Unpacked value);

// Rounds sign * value * 2^exponent to the extended format, to nearest with
// ties to even; `sticky` says that something non-zero lies below value's last
// bit. Overflows to an infinity, underflows gradually to subnormals and zero.
// The one rounding step of every operation.
Extended RoundPack(bool negative, Wide value, int exponent, bool sticky);

}  // namespace radon::detail
