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

// e^x by its table route (exp_by_table.cpp), unrounded: value *
// 2^scale within 6 * 2^scale of e^x (the bound worked out there) for a finite
// x with 2^-70 <= |x| < 2^14; nothing when the reduced argument is out of
// bounds (never seen).
struct ExpTableValue {
    Wide value = 0;
    int scale = 0;
};
std::optional<ExpTableValue> ExpTableApproximation(Extended exponent);

// e^x by its table route alone (exp_by_table.cpp), for a finite x
// with 2^-70 <= |x| < 2^14: the correctly rounded result, or nothing when
// the route's error bound leaves the rounding open (then Exp decides with its
// series). Exp's own parts, and the tests' window onto which one decided.
std::optional<Extended> ExpByTable(Extended exponent);

}  // namespace radon::detail
