#pragma once

#include <array>
#include <charconv>
#include <string>

// Exact text of a floating-point value for failure messages: two values that
// print alike in decimal can still differ in their last bit.
template <typename Float>
std::string Hex(Float value) {
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::hex);
    return std::string(buffer.data(), result.ptr);
}
