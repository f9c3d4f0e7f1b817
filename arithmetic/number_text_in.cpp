// Reading field texts: TextToNumber and its two steps, and RoundToDouble.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arithmetic/messages.h"
#include "arithmetic/number_text.h"

namespace radon {

namespace {

constexpr char Space = ' ';

// Exponent digits stop being taken once the exponent reaches this value.
constexpr int ExponentDigitLimit = 500;

// Digits that make one exact integer: below 10^19 < 2^64.
constexpr std::size_t ExactDigits = 19;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) { return c - '0'; }

[[noreturn]] void RejectText(std::string_view text) {
    throw EConvertError(InvalidNumberMessage(text));
}

// A number text taken apart: the digits before and after the separator
// (views into the text) and the exponent as written.
struct ScannedNumber {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    int exponent = 0;
};

struct Scan {
    ScannedNumber number;
    NumberTextRefusal refusal = NumberTextRefusal::None;
};

// The first step: the text's form, checked from the left, without any
// arithmetic on the digits.
Scan ScanNumberText(std::string_view text, char decimalSeparator) {
    Scan scan;
    std::size_t position = 0;
    const auto atEnd = [&] { return position >= text.size(); };
    const auto skipSpaces = [&] {
        while (!atEnd() && text[position] == Space) ++position;
    };
    const auto digitsFrom = [&](std::size_t start) {
        while (!atEnd() && IsDigit(text[position])) ++position;
        return text.substr(start, position - start);
    };

    skipSpaces();
    if (!atEnd() && (text[position] == '+' || text[position] == '-')) {
        scan.number.negative = text[position] == '-';
        ++position;
    }
    scan.number.integerDigits = digitsFrom(position);
    bool separatorSeen = false;
    if (!atEnd() && text[position] == decimalSeparator) {
        separatorSeen = true;
        scan.number.fractionDigits = digitsFrom(++position);
    }
    if (scan.number.integerDigits.empty() && !separatorSeen) {
        scan.refusal = NumberTextRefusal::NoDigits;
        return scan;
    }

    if (!atEnd() && (text[position] == 'E' || text[position] == 'e')) {
        ++position;
        bool negativeExponent = false;
        if (!atEnd() && (text[position] == '+' || text[position] == '-')) {
            negativeExponent = text[position] == '-';
            ++position;
        }
        int exponent = 0;
        while (!atEnd() && IsDigit(text[position]) && exponent < ExponentDigitLimit) {
            exponent = exponent * 10 + DigitValue(text[position++]);
        }
        // A digit left unread: the exponent reached its limit before it.
        if (!atEnd() && IsDigit(text[position])) {
            scan.refusal = NumberTextRefusal::ExponentTooLong;
            return scan;
        }
        scan.number.exponent = negativeExponent ? -exponent : exponent;
    }

    skipSpaces();
    if (!atEnd()) scan.refusal = NumberTextRefusal::TextAfterNumber;
    return scan;
}

// The second step: all digits as one integer (value * 10 + digit, in
// extended precision), then multiplied by 10^p or divided by 10^-p,
// p = exponent - number of fraction digits.
NumberReading ScaleNumber(const ScannedNumber& number) {
    // The first 19 digits in a 64-bit integer: below 10^19 < 2^64, every
    // step of value * 10 + digit is exact in extended precision as well, so
    // the integer is the very value those steps give. Only digits beyond
    // them round, step by step, as the rule says.
    std::uint64_t exact = 0;
    std::size_t taken = 0;
    Extended mantissa;
    for (const std::string_view digits : {number.integerDigits, number.fractionDigits}) {
        for (const char digit : digits) {
            if (taken < ExactDigits) {
                exact = exact * 10 + static_cast<std::uint64_t>(DigitValue(digit));
                if (++taken == ExactDigits) mantissa = Extended::FromUnsigned(exact);
            } else {
                mantissa = mantissa * Extended(10) + Extended(DigitValue(digit));
            }
        }
    }
    if (taken < ExactDigits) mantissa = Extended::FromUnsigned(exact);
    // Widened so that a text with billions of fraction digits cannot wrap.
    const long long scale = static_cast<long long>(number.exponent) -
                            static_cast<long long>(number.fractionDigits.size());
    Extended value = mantissa;
    if (!mantissa.IsZero() && scale != 0) {
        constexpr long long BeyondExtendedRange = 5000;
        const Extended power =
            PowerOfTen(static_cast<int>(std::min(scale < 0 ? -scale : scale, BeyondExtendedRange)));
        if (!power.IsFinite()) return {Extended(), NumberTextRefusal::OutOfRange};
        value = scale > 0 ? mantissa * power : mantissa / power;
    }
    if (!value.IsFinite()) return {Extended(), NumberTextRefusal::OutOfRange};
    return {number.negative ? -value : value, NumberTextRefusal::None};
}

// The exact powers of ten a plain decimal divides by, 10^0 to 10^19
// (5^p < 2^64 times 2^p), made by the compiler.
constexpr std::array<Extended, ExactDigits + 1> ExactPowersOfTen = [] {
    std::array<Extended, ExactDigits + 1> powers{};
    std::uint64_t fivePower = 1;
    for (std::size_t power = 0; power <= ExactDigits; ++power, fivePower *= 5) {
        int shift = 0;
        while ((fivePower << shift) < Extended::IntegerBit) ++shift;
        powers[power] = Extended::FromBits(
            fivePower << shift, static_cast<std::uint16_t>(Extended::ExponentBias + 63 - shift +
                                                           static_cast<int>(power)));
    }
    return powers;
}();

// Everything but a plain decimal: the two steps.
[[gnu::noinline]] NumberReading ReadOtherNumberText(std::string_view text, char decimalSeparator) {
    const Scan scan = ScanNumberText(text, decimalSeparator);
    if (scan.refusal != NumberTextRefusal::None) return {Extended(), scan.refusal};
    return ScaleNumber(scan.number);
}

}  // namespace

// Most cells hold nothing but digits, perhaps with the separator among
// them: those read in one pass here, to the same value as the two steps
// give (at most 19 digits are one exact integer, divided once by an exact
// power of ten, correctly rounded). Anything else, or more digits, takes
// the two steps.
NumberReading ReadNumberText(std::string_view text, char decimalSeparator) {
    const char* position = text.data();
    const char* const end = position + text.size();
    // More than 19 digits wrap the integer; it is then never used.
    std::uint64_t digits = 0;
    const auto takeDigits = [&] {
        const char* const start = position;
        for (; position != end && IsDigit(*position); ++position) {
            digits = digits * 10 + static_cast<std::uint64_t>(DigitValue(*position));
        }
        return static_cast<std::size_t>(position - start);
    };
    const std::size_t integerDigits = takeDigits();
    std::size_t fractionDigits = 0;
    if (position != end) {
        if (*position != decimalSeparator) return ReadOtherNumberText(text, decimalSeparator);
        ++position;
        fractionDigits = takeDigits();
        if (position != end) return ReadOtherNumberText(text, decimalSeparator);
    }
    // No digit at all ("", "."), or more than 19.
    if (integerDigits + fractionDigits - 1 >= ExactDigits) {
        return ReadOtherNumberText(text, decimalSeparator);
    }
    const Extended integer = Extended::FromUnsigned(digits);
    if (fractionDigits == 0 || digits == 0) return {integer, NumberTextRefusal::None};
    Extended quotient;
    if (!detail::QuotientOfNormals(integer, ExactPowersOfTen[fractionDigits], quotient)) {
        quotient = integer / ExactPowersOfTen[fractionDigits];  // never: both are normal, near 1
    }
    return {quotient, NumberTextRefusal::None};
}

Extended TextToNumber(std::string_view text, char decimalSeparator) {
    const NumberReading reading = ReadNumberText(text, decimalSeparator);
    if (reading.refusal != NumberTextRefusal::None) RejectText(text);
    return reading.value;
}

}  // namespace radon
