// Writing field texts: NumberToText's fixed and scientific forms, from the
// double's exact decimal expansion (decimal_expansion.h).
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arithmetic/decimal_expansion.h"
#include "arithmetic/number_text.h"
#include "arithmetic/wide_integer.h"

namespace radon {

namespace {

constexpr int MaxPrecision = 18;
constexpr int MaxDecimals = 18;

// Keeps at most `kept` digits, rounding half-up on the digit after them. A
// carry out of the first digit leaves the single digit 1 one place higher.
void RoundHalfUp(DecimalDigits& number, int kept) {
    if (kept >= static_cast<int>(number.digits.Size())) return;
    const bool roundUp = number.digits[static_cast<std::size_t>(kept)] >= '5';
    number.digits.Truncate(static_cast<std::size_t>(kept));
    if (!roundUp) return;
    for (std::size_t position = number.digits.Size(); position-- > 0;) {
        char& digit = number.digits[position];
        if (digit != '9') {
            ++digit;
            return;
        }
        digit = '0';
    }
    number.digits = DigitRun(1, '1');
    ++number.exponent;
}

std::string FixedForm(const DecimalDigits& number, int decimals, char decimalSeparator) {
    std::string text;
    if (number.negative) text += '-';
    const int digitCount = static_cast<int>(number.digits.Size());
    if (number.exponent <= 0) {
        text += '0';
    } else {
        text.append(number.digits.View().substr(
            0, static_cast<std::size_t>(std::min(number.exponent, digitCount))));
        text.append(static_cast<std::size_t>(std::max(number.exponent - digitCount, 0)), '0');
    }
    if (decimals > 0) {
        text += decimalSeparator;
        const std::size_t fractionStart = text.size();
        if (number.exponent < 0) {
            text.append(static_cast<std::size_t>(std::min(-number.exponent, decimals)), '0');
        }
        const int firstFractionDigit = std::max(number.exponent, 0);
        if (firstFractionDigit < digitCount) {
            text.append(number.digits.View().substr(static_cast<std::size_t>(firstFractionDigit)));
        }
        const std::size_t written = text.size() - fractionStart;
        text.append(static_cast<std::size_t>(decimals) -
                        std::min(written, static_cast<std::size_t>(decimals)),
                    '0');
    }
    return text;
}

std::string ScientificForm(const DecimalDigits& number, int decimals, char decimalSeparator) {
    std::string text;
    if (number.negative) text += '-';
    text += number.digits.Front();
    if (number.digits.Size() > 1) {
        text += decimalSeparator;
        text.append(number.digits.View().substr(1));
    }
    text += 'E';
    // Only reached when the exponent exceeds the precision, so it is positive.
    const std::string exponent = IntegerText(number.exponent - 1);
    constexpr int MaxPaddedExponentDigits = 4;
    if (decimals <= MaxPaddedExponentDigits && static_cast<int>(exponent.size()) < decimals) {
        text.append(static_cast<std::size_t>(decimals) - exponent.size(), '0');
    }
    text += exponent;
    return text;
}

constexpr int HalfBits = 64;

// 10^0 to 10^19, every power of ten below 2^64.
constexpr std::array<std::uint64_t, 20> PowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();
std::uint64_t PowerOfTen(int exponent) { return PowersOfTen[static_cast<std::size_t>(exponent)]; }

// The number of decimal digits of a value (0 for 0), from its bit length and
// one comparison.
int DigitCount(std::uint64_t of) {
    constexpr int Log10Of2Times4096 = 1233;
    const int estimate = ((HalfBits - detail::LeadingZeros(of)) * Log10Of2Times4096) >> 12;
    return of >= PowerOfTen(estimate) ? estimate + 1 : estimate;
}

// Writes the fixed form of `kept` units of 10^-places at `out`, with
// `decimals` decimals (places <= decimals: the rest are zeros) and a minus
// sign if `negative` and not zero; returns where it ends. Written from the
// last digit back, once its length is known: the zeros beyond the digits
// kept, the kept decimals, the separator, the whole digits (at least one),
// the sign.
char* PutFixed(char* out, std::uint64_t kept, int places, int decimals, char decimalSeparator,
               bool negative) {
    negative = negative && kept != 0;  // zero is never negative
    const int wholeDigits = std::max(DigitCount(kept) - places, 1);
    char* const end = out + (negative ? 1 : 0) + wholeDigits + (decimals > 0 ? decimals + 1 : 0);
    // Two digits a step where there are two, from a table of the pairs.
    static constexpr std::array<char, 200> DigitPairs = [] {
        std::array<char, 200> pairs{};
        for (std::size_t pair = 0; pair < 100; ++pair) {
            pairs[2 * pair] = static_cast<char>('0' + pair / 10);
            pairs[2 * pair + 1] = static_cast<char>('0' + pair % 10);
        }
        return pairs;
    }();
    const auto putDigits = [&](char*& at, std::uint64_t& rest, int count) {
        for (; count >= 2; count -= 2, rest /= 100) {
            at -= 2;
            std::memcpy(at, &DigitPairs[2 * static_cast<std::size_t>(rest % 100)], 2);
        }
        if (count == 1) {
            *--at = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
    };
    char* start = end;
    if (places < decimals) {
        start -= decimals - places;
        std::fill(start, end, '0');
    }
    putDigits(start, kept, places);
    if (decimals > 0) *--start = decimalSeparator;
    putDigits(start, kept, wholeDigits);
    if (negative) *--start = '-';
    return end;
}

// floor(log2(10^(18 - n))) for n digits before the last decimal kept: the
// widest window of fractions below one half that the 18-digit expansion
// could round up.
constexpr std::array<int, 18> WindowBits = [] {
    std::array<int, 18> bits{};
    for (std::size_t digits = 0; digits < bits.size(); ++digits) {
        std::uint64_t power = PowersOfTen[ExpansionDigits - digits];
        int log = -1;
        for (; power != 0; power >>= 1) ++log;
        bits[digits] = log;
    }
    return bits;
}();

// The fixed form worked out straight from the double's bits, for the texts
// a sheet's results show by the thousand: the expansion above costs several
// times the rest of a row. value = m * 2^-s, so value * 10^d = P / 2^s with
// P = m * 10^d exact in 128 bits; its integer part I and fraction f = F / 2^s
// give the rounding half-up directly, unless the 18-digit expansion could
// move it: that rounding goes up past the half exactly when f lies at most
// half a unit of the 18th digit, 10^(n-18) / 2 in units of the last decimal
// kept (n digits before it), below one half. Where `precision` keeps fewer
// digits than `decimals` would, d is lowered to the digits kept and the
// rest of the decimals are zeros, as the expansion's rounding gives them.
// In the window, and wherever the digits would not fit `precision` (or
// reach 18), this gives nothing (nullptr) and WriteNumberText takes the
// expansion; the window is widened to a power of two so that the test is a
// shift. The text is written at `out` (with room for MaxNumberTextBytes);
// the result is where it ends.
char* QuickFixedText(double value, int precision, int decimals, char decimalSeparator, char* out) {
    using detail::Wide;
    constexpr int MaxShift = 120;  // P stays below 2^113, and I must be something
    constexpr int MaxDigits = 17;  // n <= 17: the 18th digit lies after the kept ones
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto exponentField = static_cast<int>((bits >> FractionBits) & ExponentMask);
    const int shift = EncodingOffset - exponentField;
    if (exponentField == 0 || shift <= 0 || shift > MaxShift) return nullptr;
    const std::uint64_t significand =
        (bits & ((std::uint64_t{1} << FractionBits) - 1)) | (std::uint64_t{1} << FractionBits);

    int places = decimals;
    Wide scaled = Wide{significand} * PowerOfTen(places);
    Wide integer = scaled >> shift;
    if ((integer >> HalfBits) != 0) return nullptr;
    int digits = DigitCount(static_cast<std::uint64_t>(integer));
    if (digits > precision) {
        places -= digits - precision;
        if (places < 0) return nullptr;  // more whole digits than kept: scientific
        scaled = Wide{significand} * PowerOfTen(places);
        integer = scaled >> shift;
        digits = precision;
    }
    if (digits > MaxDigits) return nullptr;
    auto kept = static_cast<std::uint64_t>(integer);
    // The fraction's first bit (2^(s-1), the half) and the `window` bits
    // below it, in one word: 2^window <= 10^(18 - n), so the 18-digit
    // expansion can move the rounding only where f lies within 2^(s-1-window)
    // below the half, which is where those `window` bits are all ones. (n = 0
    // stands for every I = 0, the widest window of all values below one unit.)
    // Where the fraction has fewer bits than the window, no fraction but the
    // half itself is that close, and the half rounds up.
    const int window = WindowBits[static_cast<std::size_t>(digits)];
    const std::uint64_t windowMask = (std::uint64_t{1} << window) - 1;
    const int below = shift - 1 - window;
    const auto top = static_cast<std::uint64_t>(below >= 0 ? scaled >> below : scaled << -below) &
                     ((windowMask << 1) | 1);
    if ((top >> window) != 0) {
        ++kept;
    } else if (below >= 0 && top == windowMask) {
        return nullptr;
    }
    // More whole digits than `precision` (a carry into one more): scientific.
    constexpr int UnsignedDigits = 20;  // every 64-bit value has fewer
    if (places + precision < UnsignedDigits && kept >= PowerOfTen(places + precision))
        return nullptr;

    return PutFixed(out, kept, places, decimals, decimalSeparator, (bits >> 63) != 0);
}

char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

DecimalExpansion DecimalExpansionOf(double value) {
    if (!std::isfinite(value)) return {};
    const DecimalDigits expansion = ExpandTo18Digits(value);
    return {std::string(expansion.digits.View()), expansion.exponent};
}

namespace {

// WriteNumberText's text from the 18-digit expansion, wherever the quick
// route gives none: a function of its own, so that the quick route's callers
// do not pay for what this one keeps.
char* ExpandedText(char* out, double value, int precision, int decimals, char decimalSeparator) {
    if (std::isnan(value)) return Put(out, "NAN");
    if (std::isinf(value)) return Put(out, value < 0 ? "-INF" : "INF");

    DecimalDigits number;
    // Zero and subnormals (biased exponent field zero) are written as zero.
    if (std::isnormal(value)) {
        number = ExpandTo18Digits(value);
        number.negative = std::signbit(value);
        const int roundingPosition = number.exponent + decimals;
        if (roundingPosition < 0) {
            number = DecimalDigits{};
        } else {
            RoundHalfUp(number, std::min(roundingPosition, precision));
        }
        while (!number.digits.Empty() && number.digits.Back() == '0') number.digits.PopBack();
        if (number.digits.Empty()) number = DecimalDigits{};
    }

    if (number.exponent > precision) {
        return Put(out, ScientificForm(number, decimals, decimalSeparator));
    }
    return Put(out, FixedForm(number, decimals, decimalSeparator));
}

}  // namespace

char* WriteNumberText(char* out, double value, int precision, int decimals, char decimalSeparator) {
    precision = std::clamp(precision, 1, MaxPrecision);
    decimals = std::clamp(decimals, 0, MaxDecimals);
    // (No infinity, NaN, zero or subnormal takes the quick route.)
    if (char* const end = QuickFixedText(value, precision, decimals, decimalSeparator, out)) {
        return end;
    }
    return ExpandedText(out, value, precision, decimals, decimalSeparator);
}

std::string NumberToText(double value, int precision, int decimals, char decimalSeparator) {
    char text[MaxNumberTextBytes];
    const char* const end = WriteNumberText(text, value, precision, decimals, decimalSeparator);
    return {static_cast<const char*>(text), end};
}

std::string IntegerText(long long value) {
    char buffer[24];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), value).ptr;
    return {buffer, end};
}

}  // namespace radon
