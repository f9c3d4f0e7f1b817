// Reading field texts: TextToNumber and its two steps, and RoundToDouble.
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

using detail::ExactDigits;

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

}  // namespace

// Everything but a plain decimal (ReadNumberText has read those, inline):
// the two steps.
NumberReading detail::ReadOtherNumberText(std::string_view text, char decimalSeparator) {
    const Scan scan = ScanNumberText(text, decimalSeparator);
    if (scan.refusal != NumberTextRefusal::None) return {Extended(), scan.refusal};
    return ScaleNumber(scan.number);
}

Extended TextToNumber(std::string_view text, char decimalSeparator) {
    const NumberReading reading = ReadNumberText(text, decimalSeparator);
    if (reading.refusal != NumberTextRefusal::None) RejectText(text);
    return reading.value;
}

}  // namespace radon
