#pragma once

// The exact decimal expansion of a double: the 18 significant digits every
// text NumberToText writes starts from, worked out from the double's bits
// with no library conversion, no C locale and no double rounding. Inside the
// arithmetic layer only: number_text_out.cpp writes the texts from it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace radon {

// Significant digits of the decimal expansion every written text starts from.
constexpr std::size_t ExpansionDigits = 18;

// A double's fields: a normal one is (2^52 + fraction) * 2^(E - EncodingOffset).
constexpr int FractionBits = 52;
constexpr int EncodingOffset = 1023 + FractionBits;
constexpr std::uint64_t ExponentMask = 0x7FF;

// A run of decimal digits held in place: every expansion below keeps at
// most 39 (a 128-bit integer's), so writing a number never puts its digits
// on the heap (a call to the allocator cost more than the digits' work).
class DigitRun {
public:
    static constexpr std::size_t Capacity = 40;

    DigitRun() = default;
    DigitRun(std::size_t count, char digit) { Append(count, digit); }

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    char& operator[](std::size_t at) { return digits_[at]; }
    char operator[](std::size_t at) const { return digits_[at]; }
    char Front() const { return digits_[0]; }
    char Back() const { return digits_[size_ - 1]; }
    std::string_view View() const { return {digits_.data(), size_}; }

    void PushBack(char digit) { digits_[size_++] = digit; }
    void PopBack() { --size_; }
    // Keeps the first `count` digits (never more than there are).
    void Truncate(std::size_t count) { size_ = std::min(size_, count); }
    void Append(std::size_t count, char digit) {
        std::fill_n(digits_.begin() + static_cast<std::ptrdiff_t>(size_), count, digit);
        size_ += count;
    }
    void Append(std::string_view more) {
        std::copy(more.begin(), more.end(), digits_.begin() + static_cast<std::ptrdiff_t>(size_));
        size_ += more.size();
    }
    void Prepend(char digit) {
        std::copy_backward(digits_.begin(), digits_.begin() + static_cast<std::ptrdiff_t>(size_),
                           digits_.begin() + static_cast<std::ptrdiff_t>(size_ + 1));
        digits_[0] = digit;
        ++size_;
    }

private:
    std::array<char, Capacity> digits_{};
    std::size_t size_ = 0;
};

// A decimal digit string d1 d2 ... with exponent X: the value 0.d1d2... * 10^X.
struct DecimalDigits {
    DigitRun digits;
    int exponent = 0;
    bool negative = false;
};

// Exactly 18 significant digits of a finite double's magnitude, rounded to
// nearest with ties to even on its exact binary value; zero gives 18 zeros.
//   1.5414702105716838 -> {"154147021057168376", 1}
//   0.1 -> {"100000000000000006", 0}
DecimalDigits ExpandTo18Digits(double value);

}  // namespace radon
