#pragma once

#include <cstdint>

namespace radon::detail {

// 128-bit integers for the software arithmetic and the exact decimal
// expansion: GCC's and Clang's __int128, on every target the program is
// built for (x86-64, arm64, s390x, WebAssembly). This header is the one place
// a compiler without them (MSVC) needs replaced: the two types and the
// leading-zero count, with a pair of 64-bit halves.
__extension__ using Wide = unsigned __int128;
__extension__ using SignedWide = __int128;

// The number of leading zero bits (64 for zero).
inline int LeadingZeros(std::uint64_t value) { return value == 0 ? 64 : __builtin_clzll(value); }

inline int LeadingZeros(Wide value) {
    constexpr int HalfBits = 64;
    const auto high = static_cast<std::uint64_t>(value >> HalfBits);
    if (high != 0) return LeadingZeros(high);
    return HalfBits + LeadingZeros(static_cast<std::uint64_t>(value));
}

}  // namespace radon::detail
