#include "arithmetic/extended_internal.h"

#include <cstring>
#include <utility>

namespace radon {

namespace detail {

// ---------------------------------------------------------------------------
// The x87 unit's own rules: the default NaN, which NaN an operation passes on,
// and the encodings it refuses (Unsupported, inline in the header). Another processor's extended
// format answers these differently; everything outside this section is plain IEEE 754.
// ---------------------------------------------------------------------------

constexpr Extended DefaultNaN = Extended::FromBits(0xC000000000000000ULL, 0xFFFF);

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

}  // namespace detail

}  // namespace radon
