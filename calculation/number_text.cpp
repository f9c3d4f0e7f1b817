#include "calculation/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace radon {

namespace {

constexpr char Space = ' ';

// Exponent digits stop being taken once the exponent reaches this value.
constexpr int ExponentDigitLimit = 500;

// Significant digits of the decimal expansion every written text starts from.
constexpr int ExpansionDigits = 18;

constexpr int MaxPrecision = 18;
constexpr int MaxDecimals = 18;

// Exponents up to this one are at most 5^27 < 2^64 times a power of two, so
// 10^p is exact in extended precision and the scaling rounds only once.
constexpr int ExactPowerLimit = 27;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) { return c - '0'; }

constexpr std::array<Extended, ExactPowerLimit + 1> MakeExactPowers() {
    std::array<Extended, ExactPowerLimit + 1> powers{};
    Extended power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}

constexpr std::array<Extended, ExactPowerLimit + 1> ExactPowers = MakeExactPowers();

// 10^exponent for exponent >= 0; infinite once it leaves the extended range.
Extended PowerOfTen(int exponent) {
    if (exponent <= ExactPowerLimit) return ExactPowers[static_cast<std::size_t>(exponent)];
    return std::pow(Extended{10}, static_cast<Extended>(exponent));
}

[[noreturn]] void RejectText(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
}

// A decimal digit string d1 d2 ... with exponent X: the value 0.d1d2... * 10^X.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
    bool negative = false;
};

// Exactly 18 significant digits of a finite non-zero double, rounded to
// nearest with ties to even on its exact binary value. std::to_chars neither
// reads the C locale nor double-rounds.
DecimalDigits ExpandTo18Digits(double magnitude) {
    std::array<char, 40> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                            std::chars_format::scientific, ExpansionDigits - 1);
    (void)error;  // 40 characters always hold d.ddddddddddddddddde-ddd
    // The form is d.<17 digits>e<sign><digits>.
    DecimalDigits expansion;
    const char* cursor = buffer.data();
    expansion.digits.push_back(*cursor++);
    ++cursor;  // the '.'
    while (*cursor != 'e') expansion.digits.push_back(*cursor++);
    ++cursor;
    int scientificExponent = 0;
    std::from_chars(*cursor == '+' ? cursor + 1 : cursor, end, scientificExponent);
    expansion.exponent = scientificExponent + 1;
    return expansion;
}

// Keeps at most `kept` digits, rounding half-up on the digit after them. A
// carry out of the first digit leaves the single digit 1 one place higher.
void RoundHalfUp(DecimalDigits& number, int kept) {
    if (kept >= static_cast<int>(number.digits.size())) return;
    const bool roundUp = number.digits[static_cast<std::size_t>(kept)] >= '5';
    number.digits.resize(static_cast<std::size_t>(kept));
    if (!roundUp) return;
    for (std::size_t position = number.digits.size(); position-- > 0;) {
        char& digit = number.digits[position];
        if (digit != '9') {
            ++digit;
            return;
        }
        digit = '0';
    }
    number.digits = "1";
    ++number.exponent;
}

std::string FixedForm(const DecimalDigits& number, int decimals, char decimalSeparator) {
    std::string text;
    if (number.negative) text += '-';
    const int digitCount = static_cast<int>(number.digits.size());
    if (number.exponent <= 0) {
        text += '0';
    } else {
        text.append(number.digits, 0,
                    static_cast<std::size_t>(std::min(number.exponent, digitCount)));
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
            text.append(number.digits, static_cast<std::size_t>(firstFractionDigit));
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
    text += number.digits.front();
    if (number.digits.size() > 1) {
        text += decimalSeparator;
        text.append(number.digits, 1);
    }
    text += 'E';
    // Only reached when the exponent exceeds the precision, so it is positive.
    const std::string exponent = std::to_string(number.exponent - 1);
    constexpr int MaxPaddedExponentDigits = 4;
    if (decimals <= MaxPaddedExponentDigits && static_cast<int>(exponent.size()) < decimals) {
        text.append(static_cast<std::size_t>(decimals) - exponent.size(), '0');
    }
    text += exponent;
    return text;
}

}  // namespace

Extended TextToNumber(std::string_view text, char decimalSeparator) {
    std::size_t position = 0;
    const auto atEnd = [&] { return position >= text.size(); };
    const auto skipSpaces = [&] {
        while (!atEnd() && text[position] == Space) ++position;
    };

    skipSpaces();
    bool negative = false;
    if (!atEnd() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }

    Extended mantissa = 0;
    bool mantissaSeen = false;
    while (!atEnd() && IsDigit(text[position])) {
        mantissa = mantissa * 10 + DigitValue(text[position++]);
        mantissaSeen = true;
    }
    int fractionDigits = 0;
    if (!atEnd() && text[position] == decimalSeparator) {
        ++position;
        mantissaSeen = true;
        while (!atEnd() && IsDigit(text[position])) {
            mantissa = mantissa * 10 + DigitValue(text[position++]);
            // Saturating: a text this long cannot reach the limit anyway.
            if (fractionDigits < std::numeric_limits<int>::max()) ++fractionDigits;
        }
    }
    if (!mantissaSeen) RejectText(text);

    int exponent = 0;
    if (!atEnd() && (text[position] == 'E' || text[position] == 'e')) {
        ++position;
        bool negativeExponent = false;
        if (!atEnd() && (text[position] == '+' || text[position] == '-')) {
            negativeExponent = text[position] == '-';
            ++position;
        }
        while (!atEnd() && IsDigit(text[position]) && exponent < ExponentDigitLimit) {
            exponent = exponent * 10 + DigitValue(text[position++]);
        }
        if (negativeExponent) exponent = -exponent;
    }

    skipSpaces();
    if (!atEnd()) RejectText(text);

    // Widened so that a text with billions of fraction digits cannot wrap.
    const long long scale = static_cast<long long>(exponent) - fractionDigits;
    Extended value = mantissa;
    if (mantissa != 0 && scale != 0) {
        constexpr long long BeyondExtendedRange = 5000;
        const Extended power =
            PowerOfTen(static_cast<int>(std::min(scale < 0 ? -scale : scale, BeyondExtendedRange)));
        if (!std::isfinite(power)) RejectText(text);
        value = scale > 0 ? mantissa * power : mantissa / power;
    }
    if (!std::isfinite(value)) RejectText(text);
    return negative ? -value : value;
}

double RoundToDouble(Extended value) {
    const double stored = static_cast<double>(value);
    if (std::isinf(stored) && std::isfinite(value)) throw EOverflow();
    return stored;
}

std::string NumberToText(double value, int precision, int decimals, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 1, MaxPrecision);
    decimals = std::clamp(decimals, 0, MaxDecimals);

    DecimalDigits number;
    // Zero and subnormals (biased exponent field zero) are written as zero.
    if (std::isnormal(value)) {
        number = ExpandTo18Digits(std::fabs(value));
        number.negative = std::signbit(value);
        const int roundingPosition = number.exponent + decimals;
        if (roundingPosition < 0) {
            number = DecimalDigits{};
        } else {
            RoundHalfUp(number, std::min(roundingPosition, precision));
        }
        while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
        if (number.digits.empty()) number = DecimalDigits{};
    }

    if (number.exponent > precision) return ScientificForm(number, decimals, decimalSeparator);
    return FixedForm(number, decimals, decimalSeparator);
}

}  // namespace radon
