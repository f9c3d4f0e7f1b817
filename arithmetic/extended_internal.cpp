#include "arithmetic/extended_internal.h"

#include <cstring>
#include <utility>

namespace radon {

namespace detail {

// ---------------------------------------------------------------------------
// The x87 unit's own rules: the default NaN, which NaN an operation passes on,
// and the encodings it refuses. Another processor's extended format answers
// these differently; everything outside this section is plain IEEE 754.
// ---------------------------------------------------------------------------

constexpr Extended DefaultNaN = Extended::FromBits(0xC000000000000000ULL, 0xFFFF);

bool Unsupported(Extended value) {
    return value.BiasedExponent() != 0 && (value.Significand() & Extended::IntegerBit) == 0;
}

namespace {

bool IsSignaling(Extended value) {
    return value.IsNaN() && (value.Significand() & Extended::QuietBit) == 0;
}

}  // namespace

Extended Quieted(Extended nan) {
    return Extended::FromBits(nan.Significand() | Extended::QuietBit, nan.SignAndExponent());
}

// Of two NaNs the one with the larger significand (the positive one when they
// differ only in sign, as the x87 unit answers whichever way a compiler
// orders the operands), a signalling one made quiet.
Extended PropagateNaN(Extended first, Extended second) {
    if (first.IsNaN() && second.IsNaN()) {
        if (IsSignaling(first) != IsSignaling(second)) {
            return IsSignaling(first) ? second : first;  // the quiet one
        }
        if (first.Significand() != second.Significand()) {
            return Quieted(first.Significand() > second.Significand() ? first : second);
        }
        return Quieted(first.IsNegative() ? second : first);
    }
    return Quieted(first.IsNaN() ? first : second);
}

// ---------------------------------------------------------------------------
// End of the x87 unit's rules.
// ---------------------------------------------------------------------------

Extended Zero(bool negative) { return Extended::FromBits(0, SignField(negative)); }

Extended Infinity(bool negative) {
    return Extended::FromBits(Extended::IntegerBit,
                              static_cast<std::uint16_t>(SignField(negative) | MaxBiasedExponent));
}

Unpacked Unpack(Extended value) {
    const int biased = value.BiasedExponent();
    return {value.IsNegative(), value.Significand(), (biased == 0 ? 1 : biased) - EncodingOffset};
}

Unpacked Normalized(Unpacked value) {
    if (value.significand == 0) return value;  // zero has no top bit to move up
    const int shift = LeadingZeros(value.significand);
    value.significand <<= shift;
    value.exponent -= shift;
    return value;
}

Extended RoundPack(bool negative, Wide value, int exponent, bool sticky) {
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

}  // namespace detail

}  // namespace radon
