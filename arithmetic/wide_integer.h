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

// (high * 2^64 + low) / divisor for high < divisor, so that the quotient
// fits 64 bits: the quotient, and the remainder in `remainder`. On x86-64 one
// divide instruction gives both (the compiler cannot know that the quotient
// fits and calls a 128-bit division instead); elsewhere the 128-bit division.
// Both are exact, so every processor gets the same two numbers.
inline std::uint64_t DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                std::uint64_t& remainder) {
#if defined(__x86_64__) && defined(__GNUC__)
    std::uint64_t quotient = 0;
    __asm__("divq %[divisor]"
            : "=a"(quotient), "=d"(remainder)
            : [divisor] "rm"(divisor), "a"(low), "d"(high)
            : "cc");
    return quotient;
#else
    constexpr int HalfBits = 64;
    const Wide dividend = (Wide{high} << HalfBits) | low;
    const auto quotient = static_cast<std::uint64_t>(dividend / divisor);
    // The remainder is below the divisor, so its low half is all of it.
    remainder = low - quotient * divisor;
    return quotient;
#endif
}

}  // namespace radon::detail
