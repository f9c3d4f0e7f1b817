// Writing field texts: the exact decimal expansion of a double and
// NumberToText's fixed and scientific forms.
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

#include "arithmetic/number_text.h"
#include "arithmetic/wide_integer.h"

namespace radon {

namespace {

// Significant digits of the decimal expansion every written text starts from.
constexpr std::size_t ExpansionDigits = 18;

// A double's fields: a normal one is (2^52 + fraction) * 2^(E - EncodingOffset).
constexpr int FractionBits = 52;
constexpr int EncodingOffset = 1023 + FractionBits;
constexpr std::uint64_t ExponentMask = 0x7FF;

constexpr int MaxPrecision = 18;
constexpr int MaxDecimals = 18;

int DigitValue(char c) { return c - '0'; }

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

// Appends to a text or to a run of digits alike.
void AppendText(std::string& text, std::string_view more) { text.append(more); }
void AppendText(DigitRun& digits, std::string_view more) { digits.Append(more); }

// A decimal digit string d1 d2 ... with exponent X: the value 0.d1d2... * 10^X.
struct DecimalDigits {
    DigitRun digits;
    int exponent = 0;
    bool negative = false;
};

// The leading decimal digits of an exact value: value = 0.<digits> * 10^exponent
// (digits without leading zeros, at least 19 of them where the value has
// them), and whether any non-zero digit follows those kept.
struct ExactDigits {
    DigitRun digits;
    int exponent = 0;
    bool moreFollow = false;
};

// Enough digits to round to 18 with ties to even: the 19th and a sticky rest.
constexpr std::size_t KeptExactDigits = ExpansionDigits + 1;

template <typename Text>
void AppendUnsigned(Text& text, std::uint64_t value) {
    char buffer[20];
    char* start = std::end(buffer);
    do {
        *--start = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    AppendText(text, std::string_view(start, static_cast<std::size_t>(std::end(buffer) - start)));
}

// The digits of m / 2^k (m below 2^64) into `exact`: those of the integer
// part, then the fraction's one by one from multiplying it by ten, in a
// `Word` wide enough for the fraction times ten.
template <typename Word>
void FractionDigits(ExactDigits& exact, std::uint64_t significand, int fractionBits) {
    const Word one = Word{1} << fractionBits;
    const Word integer = Word{significand} >> fractionBits;  // below 2^53
    Word fraction = Word{significand} & (one - 1);
    if (integer != 0) AppendUnsigned(exact.digits, static_cast<std::uint64_t>(integer));
    exact.exponent = static_cast<int>(exact.digits.Size());
    while (fraction != 0 && exact.digits.Size() < KeptExactDigits) {
        fraction *= 10;
        const auto digit = static_cast<char>('0' + static_cast<int>(fraction >> fractionBits));
        fraction &= one - 1;
        if (exact.digits.Empty() && digit == '0') {
            --exact.exponent;  // a leading zero of a value below 1
        } else {
            exact.digits.PushBack(digit);
        }
    }
    exact.moreFollow = fraction != 0;
}

// The digits of m * 2^e from 128-bit integer arithmetic, for the values a
// field shows in practice: integers below 2^128, and fractions m / 2^k with
// k <= 124, whose decimal digits come one by one from multiplying the
// fraction by ten. Gives nothing outside that range.
std::optional<ExactDigits> SmallExactDigits(std::uint64_t significand, int binaryExponent) {
    using detail::Wide;
    constexpr int WideBits = 128;
    constexpr int SignificandBits = 53;
    constexpr int MaxFractionBits = 124;  // a fraction times ten stays below 2^128
    ExactDigits exact;
    if (binaryExponent >= 0) {
        if (binaryExponent > WideBits - SignificandBits) return std::nullopt;
        constexpr std::uint64_t Chunk = 10'000'000'000'000'000'000ULL;  // 10^19
        Wide value = Wide{significand} << binaryExponent;
        std::uint64_t chunks[3] = {};
        int count = 0;
        do {
            chunks[count++] = static_cast<std::uint64_t>(value % Chunk);
            value /= Chunk;
        } while (value != 0);
        AppendUnsigned(exact.digits, chunks[count - 1]);
        for (int i = count - 1; i-- > 0;) {
            DigitRun chunk;
            AppendUnsigned(chunk, chunks[i]);
            exact.digits.Append(19 - chunk.Size(), '0');
            exact.digits.Append(chunk.View());
        }
        exact.exponent = static_cast<int>(exact.digits.Size());
        if (exact.digits.Size() > KeptExactDigits) {
            exact.moreFollow = exact.digits.View().find_first_not_of('0', KeptExactDigits) !=
                               std::string_view::npos;
            exact.digits.Truncate(KeptExactDigits);
        }
    } else {
        const int fractionBits = -binaryExponent;
        if (fractionBits > MaxFractionBits) return std::nullopt;
        // A fraction of at most 60 bits times ten stays below 2^64: those,
        // the most common, need no 128-bit arithmetic.
        constexpr int NarrowFractionBits = 60;
        if (fractionBits <= NarrowFractionBits) {
            FractionDigits<std::uint64_t>(exact, significand, fractionBits);
        } else {
            FractionDigits<Wide>(exact, significand, fractionBits);
        }
    }
    return exact;
}

// The digits of m * 2^e for any double: m * 2^e or m * 5^-e * 10^e, worked
// out exactly in base 10^9 limbs.
ExactDigits LargeExactDigits(std::uint64_t significand, int binaryExponent) {
    constexpr std::uint32_t LimbBase = 1'000'000'000;
    constexpr std::size_t LimbDigits = 9;
    // The largest powers of 2 and 5 that keep limb * factor + carry in 64 bits.
    constexpr int TwoStep = 30;
    constexpr int FiveStep = 13;
    constexpr std::uint64_t FivePower13 = 1'220'703'125;

    std::vector<std::uint32_t> limbs;  // least significant first
    for (std::uint64_t rest = significand; rest != 0; rest /= LimbBase) {
        limbs.push_back(static_cast<std::uint32_t>(rest % LimbBase));
    }
    const auto multiply = [&limbs](std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t product = limb * factor + carry;
            limb = static_cast<std::uint32_t>(product % LimbBase);
            carry = product / LimbBase;
        }
        for (; carry != 0; carry /= LimbBase) {
            limbs.push_back(static_cast<std::uint32_t>(carry % LimbBase));
        }
    };
    int decimalExponent = 0;  // value = limbs * 10^decimalExponent
    if (binaryExponent >= 0) {
        for (int left = binaryExponent; left > 0; left -= TwoStep) {
            multiply(std::uint64_t{1} << std::min(left, TwoStep));
        }
    } else {
        for (int left = -binaryExponent; left > 0; left -= FiveStep) {
            std::uint64_t factor = FivePower13;
            if (left < FiveStep) {
                factor = 1;
                for (int i = 0; i < left; ++i) factor *= 5;
            }
            multiply(factor);
        }
        decimalExponent = binaryExponent;
    }

    std::string all;
    AppendUnsigned(all, limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        std::string limb;
        AppendUnsigned(limb, limbs[i]);
        all.append(LimbDigits - limb.size(), '0');
        all += limb;
    }
    ExactDigits exact;
    exact.exponent = static_cast<int>(all.size()) + decimalExponent;
    if (all.size() > KeptExactDigits) {
        exact.moreFollow = all.find_first_not_of('0', KeptExactDigits) != std::string::npos;
        all.resize(KeptExactDigits);
    }
    exact.digits.Append(all);
    return exact;
}

// Exactly 18 significant digits of a finite double's magnitude, rounded to
// nearest with ties to even on its exact binary value; zero gives 18 zeros.
// No library conversion, no C locale, no double rounding.
DecimalDigits ExpandTo18Digits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto exponentField = static_cast<int>((bits >> FractionBits) & ExponentMask);
    std::uint64_t significand = bits & ((std::uint64_t{1} << FractionBits) - 1);
    // Subnormals have no integer bit and the exponent of the smallest normals.
    if (exponentField != 0) significand |= std::uint64_t{1} << FractionBits;
    const int binaryExponent = (exponentField == 0 ? 1 : exponentField) - EncodingOffset;
    if (significand == 0) return DecimalDigits{DigitRun(ExpansionDigits, '0'), 0, false};

    std::optional<ExactDigits> small = SmallExactDigits(significand, binaryExponent);
    const ExactDigits exact = small ? *small : LargeExactDigits(significand, binaryExponent);

    DecimalDigits expansion;
    expansion.exponent = exact.exponent;
    expansion.digits.Append(exact.digits.View().substr(0, ExpansionDigits));
    if (expansion.digits.Size() < ExpansionDigits) {
        expansion.digits.Append(ExpansionDigits - expansion.digits.Size(), '0');
        return expansion;
    }
    const char next = exact.digits.Size() > ExpansionDigits ? exact.digits[ExpansionDigits] : '0';
    const bool odd = DigitValue(expansion.digits.Back()) % 2 != 0;
    if (next > '5' || (next == '5' && (exact.moreFollow || odd))) {
        std::size_t position = ExpansionDigits;
        while (position > 0 && expansion.digits[position - 1] == '9') {
            expansion.digits[--position] = '0';
        }
        if (position == 0) {
            expansion.digits.PopBack();
            expansion.digits.Prepend('1');
            ++expansion.exponent;
        } else {
            ++expansion.digits[position - 1];
        }
    }
    return expansion;
}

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
// reach 18), this gives nothing and NumberToText takes the expansion; the
// window is widened to a power of two so that the test is a shift. The text
// is written to end at `end` (with room for 40 bytes before it); the result
// is where it starts.
const char* QuickFixedText(double value, int precision, int decimals, char decimalSeparator,
                           char* end) {
    using detail::Wide;
    constexpr int MaxShift = 120;  // P stays below 2^113, and I must be something
    constexpr int MaxDigits = 17;  // n <= 17: the 18th digit lies after the kept ones
    constexpr int HalfBits = 64;
    static constexpr std::array<std::uint64_t, 20> PowersOfTen = [] {
        std::array<std::uint64_t, 20> powers{};
        std::uint64_t power = 1;
        for (std::uint64_t& entry : powers) {
            entry = power;
            power *= 10;
        }
        return powers;
    }();
    const auto powerOfTen = [](int exponent) {
        return PowersOfTen[static_cast<std::size_t>(exponent)];
    };
    // The number of decimal digits of a value (0 for 0), from its bit
    // length and one comparison.
    const auto digitCount = [&](std::uint64_t of) {
        constexpr int Log10Of2Times4096 = 1233;
        const int estimate = ((HalfBits - detail::LeadingZeros(of)) * Log10Of2Times4096) >> 12;
        return of >= powerOfTen(estimate) ? estimate + 1 : estimate;
    };
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto exponentField = static_cast<int>((bits >> FractionBits) & ExponentMask);
    const int shift = EncodingOffset - exponentField;
    if (exponentField == 0 || shift <= 0 || shift > MaxShift) return nullptr;
    const std::uint64_t significand =
        (bits & ((std::uint64_t{1} << FractionBits) - 1)) | (std::uint64_t{1} << FractionBits);

    int places = decimals;
    Wide scaled = Wide{significand} * powerOfTen(places);
    Wide integer = scaled >> shift;
    if ((integer >> HalfBits) != 0) return nullptr;
    int digits = digitCount(static_cast<std::uint64_t>(integer));
    if (digits > precision) {
        places -= digits - precision;
        if (places < 0) return nullptr;  // more whole digits than kept: scientific
        scaled = Wide{significand} * powerOfTen(places);
        integer = scaled >> shift;
        digits = precision;
    }
    if (digits > MaxDigits) return nullptr;
    auto kept = static_cast<std::uint64_t>(integer);
    const Wide fraction = scaled & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (fraction >= half) {
        ++kept;
    } else {
        // 2^window <= 10^(18 - n): the window's half-width 2^(s-1) / 10^(18-n)
        // is at most 2^(s-1-window). (n = 0 stands for every I = 0, the
        // widest window of all values below one unit.)
        const int window =
            HalfBits - 1 -
            detail::LeadingZeros(powerOfTen(static_cast<int>(ExpansionDigits) - digits));
        const Wide bound = shift - 1 >= window ? Wide{1} << (shift - 1 - window) : 0;
        if (half - fraction <= bound) return nullptr;
    }
    // More whole digits than `precision` (a carry into one more): scientific.
    constexpr int UnsignedDigits = 20;  // every 64-bit value has fewer
    if (places + precision < UnsignedDigits && kept >= powerOfTen(places + precision))
        return nullptr;

    // Written from the last digit back: the zeros beyond the digits kept, the
    // kept decimals, the separator, the whole digits, the sign.
    const bool negative = (bits >> 63) != 0 && kept != 0;  // zero is never negative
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
    start -= decimals - places;
    std::fill(start, end, '0');
    putDigits(start, kept, places);
    if (decimals > 0) *--start = decimalSeparator;
    // The whole part: at least its one digit.
    putDigits(start, kept, std::max(digitCount(kept), 1));
    if (negative) *--start = '-';
    return start;
}

}  // namespace

DecimalExpansion DecimalExpansionOf(double value) {
    if (!std::isfinite(value)) return {};
    const DecimalDigits expansion = ExpandTo18Digits(value);
    return {std::string(expansion.digits.View()), expansion.exponent};
}

std::string NumberToText(double value, int precision, int decimals, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 1, MaxPrecision);
    decimals = std::clamp(decimals, 0, MaxDecimals);
    char buffer[48];
    if (const char* start =
            QuickFixedText(value, precision, decimals, decimalSeparator, std::end(buffer))) {
        return std::string(start, static_cast<const char*>(std::end(buffer)));
    }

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

    if (number.exponent > precision) return ScientificForm(number, decimals, decimalSeparator);
    return FixedForm(number, decimals, decimalSeparator);
}

std::string IntegerText(long long value) {
    char buffer[24];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), value).ptr;
    return {buffer, end};
}

}  // namespace radon
