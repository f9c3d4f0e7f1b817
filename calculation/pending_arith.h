#pragma once
// TEMPORARY until the square root lands in extended.h.
#include <cmath>
#include "calculation/extended.h"
namespace radon {
inline constexpr Extended Ln2 = Extended::FromBits(0xB17217F7D1CF79ACULL, 0x3FFE);
inline Extended CheckedSqrt(Extended value) { return std::sqrt(value.ToDouble()); }
}  // namespace radon
