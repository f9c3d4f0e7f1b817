#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "arithmetic/extended.h"

// Exact text of a number for failure messages, its bits in hexadecimal: two
// values that print alike in decimal can still differ in their last bit.
inline std::string HexDigits(std::uint64_t value, int digits) {
    constexpr char Digit[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = Digit[value & 0xF];
    return text;
}

inline std::string Hex(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return "0x" + HexDigits(bits, 16);
}

// An extended value by its 80-bit image (significand, sign and exponent), as
// the hardware gives it on x86-64: expectations that do not depend on the
// code under test.
constexpr radon::Extended Bits(std::uint64_t significand, std::uint16_t signAndExponent) {
    return radon::Extended::FromBits(significand, signAndExponent);
}

// `text` `count` times over.
inline std::string Repeated(std::string_view text, std::size_t count) {
    std::string repeated;
    for (std::size_t i = 0; i < count; ++i) repeated += text;
    return repeated;
}

// An extended value as its 80-bit image: sign and exponent, then significand.
inline std::string Hex(radon::Extended value) {
    return "0x" + HexDigits(value.SignAndExponent(), 4) + ":" + HexDigits(value.Significand(), 16);
}
