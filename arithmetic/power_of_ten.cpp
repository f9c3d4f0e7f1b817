// The powers of ten, correctly rounded: 10^p = 5^p * 2^p with 5^p worked out
// exactly and rounded once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "arithmetic/extended.h"
#include "arithmetic/extended_internal.h"
#include "arithmetic/wide_integer.h"

namespace radon {

using detail::HalfBits;
using detail::Infinity;
using detail::RoundPack;
using detail::Wide;

Extended PowerOfTen(int exponent) {
    constexpr int ExactLimit = 27;     // 5^27 < 2^63
    constexpr int BeyondRange = 4933;  // 10^4933 > the largest extended value
    constexpr std::uint64_t FivePower27 = 7450580596923828125ULL;
    if (exponent <= 0) return Extended(1);
    if (exponent >= BeyondRange) return Infinity(false);
    // The exact powers, which every number text with decimals divides by,
    // from a table made once.
    static const std::array<Extended, ExactLimit + 1> ExactPowers = [] {
        std::array<Extended, ExactLimit + 1> powers;
        std::uint64_t fivePower = 1;
        for (int power = 0; power <= ExactLimit; ++power) {
            powers[static_cast<std::size_t>(power)] = RoundPack(false, fivePower, power, false);
            fivePower *= 5;
        }
        return powers;
    }();
    if (exponent <= ExactLimit) return ExactPowers[static_cast<std::size_t>(exponent)];
    std::uint64_t smallPower = 1;
    for (int i = 0; i < exponent % ExactLimit; ++i) smallPower *= 5;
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
