#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arithmetic/errors.h"
#include "arithmetic/extended.h"

namespace radon {

// Reads a number from a field text, scanning once from the left:
//   spaces (code 32 only), an optional "+" or "-", integer digits, optionally
//   the decimal separator and fraction digits, optionally "E"/"e" with an
//   optional sign and exponent digits, spaces, and then the end of the text.
// At least one digit or the separator must stand between sign and exponent.
// Exponent digits are taken only while the exponent read so far is below 500,
// so a fourth exponent digit after "500" or more stays unread and rejects the
// text. All digits form one integer (value * 10 + digit, extended precision),
// which is then multiplied by 10^p or divided by 10^-p, p = exponent - number
// of fraction digits; a "-" negates it. No group separator is ever accepted.
//
//   "100" -> 100      " 1.5 " -> 1.5     "." -> 0         "5." -> 5
//   ".5"  -> 0.5      "2E"    -> 2       "-1e-3" -> -0.001
//   "1E400" -> 1e400 (extended holds it; storing it as a double overflows)
//
// Throws EConvertError "'<text>' ist kein gültiger Gleitkommawert", with the
// whole text as given, when the text does not have that form, when the
// scaling leaves the extended range, or for a text like "", "+", "\t1",
// "1 000", "1,5" (with "." as separator), "1E5000".
Extended TextToNumber(std::string_view text, char decimalSeparator);

// Why a text is not a number, as TextToNumber sees it.
enum class NumberTextRefusal {
    None,             // a number
    NoDigits,         // neither a digit nor the separator where the number starts:
                      // "", "   ", "+", "abc", "e5", "\t1", "++1"
    TextAfterNumber,  // something other than spaces follows a number:
                      // "1 000", "1,5" (with "." as separator), "1.2.3", "1e 5", "0x10"
    ExponentTooLong,  // an exponent digit left unread at the limit: "1E5000", "1E-5000"
    OutOfRange,       // the scaling leaves the extended range: "1E4999", "2e4932", "1E-4999"
};

// TextToNumber in two steps, without throwing: the text is first scanned
// into sign, digits and exponent (or refused for its form), and only then
// scaled (or refused as out of range). On a refusal the value is +0.
//   ("1.5", '.') -> {1.5, None}     ("1,5", '.') -> {0, TextAfterNumber}
struct NumberReading {
    Extended value;
    NumberTextRefusal refusal = NumberTextRefusal::None;
};
inline NumberReading ReadNumberText(std::string_view text, char decimalSeparator);

namespace detail {

// Digits that make one exact integer: below 10^19 < 2^64.
inline constexpr std::size_t ExactDigits = 19;
// The exact powers of ten a plain decimal divides by, 10^0 to 10^19
// (5^p < 2^64 times 2^p), made by the compiler.
inline constexpr std::array<Extended, ExactDigits + 1> ExactPowersOfTen = [] {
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
// Everything but a plain decimal, by the two steps (number_text_in.cpp).
NumberReading ReadOtherNumberText(std::string_view text, char decimalSeparator);

}  // namespace detail

// Most cells hold nothing but digits, perhaps with the separator among
// them: those read in one pass here, inline in the caller, to the same value
// as the two steps give (at most 19 digits are one exact integer, divided
// once by an exact power of ten, correctly rounded). Anything else, or more
// digits, takes the two steps.
inline NumberReading ReadNumberText(std::string_view text, char decimalSeparator) {
    const char* position = text.data();
    const char* const end = position + text.size();
    // More than 19 digits wrap the integer; it is then never used.
    std::uint64_t digits = 0;
    const auto takeDigits = [&] {
        const char* const start = position;
        for (; position != end && *position >= '0' && *position <= '9'; ++position) {
            digits = digits * 10 + static_cast<std::uint64_t>(*position - '0');
        }
        return static_cast<std::size_t>(position - start);
    };
    const std::size_t integerDigits = takeDigits();
    std::size_t fractionDigits = 0;
    if (position != end) {
        if (*position != decimalSeparator)
            return detail::ReadOtherNumberText(text, decimalSeparator);
        ++position;
        fractionDigits = takeDigits();
        if (position != end) return detail::ReadOtherNumberText(text, decimalSeparator);
    }
    // No digit at all ("", "."), or more than 19.
    if (integerDigits + fractionDigits - 1 >= detail::ExactDigits) {
        return detail::ReadOtherNumberText(text, decimalSeparator);
    }
    const Extended integer = Extended::FromUnsigned(digits);
    if (fractionDigits == 0 || digits == 0) return {integer, NumberTextRefusal::None};
    const Extended power = detail::ExactPowersOfTen[fractionDigits];
    Extended quotient;
    // Both normal, the quotient near 1: the general division is never needed.
    if (!detail::QuotientOfNormals(integer, power, quotient)) quotient = integer / power;
    return {quotient, NumberTextRefusal::None};
}

// Stores an extended value as a double, rounding to nearest. A finite value
// beyond the double range throws EOverflow ("Gleitkommaüberlauf"); values too
// small become subnormal or zero without a report; infinities and NaNs pass
// through unchanged.
// (Both inline: every number a row reads passes through them.)
double RoundToDouble(Extended value);
// The same without throwing: nothing where RoundToDouble would overflow.
//   1.5 -> 1.5      1e400 -> nothing      +inf -> +inf
inline std::optional<double> DoubleOf(Extended value) {
    const double stored = value.ToDouble();
    // A finite extended value stored as infinity: beyond the double range.
    if (std::isinf(stored) && value.IsFinite()) return std::nullopt;
    return stored;
}
inline double RoundToDouble(Extended value) {
    const std::optional<double> stored = DoubleOf(value);
    if (!stored) throw EOverflow();
    return *stored;
}

// The expansion every written text starts from: the 18 significant decimal
// digits d1...d18 of a finite double's magnitude and the exponent X with
// |value| = 0.d1...d18 * 10^X, rounded to nearest with ties to even on the
// value's exact binary expansion (which is finite for every double),
// subnormals included. Zero gives 18 zeros and X = 0; an infinity or a NaN,
// which has no digits, gives empty digits and X = 0.
//   1.5414702105716838 -> {"154147021057168376", 1}
//   0.1 -> {"100000000000000006", 0}     1e300 -> {"100000000000000005", 301}
//   4.9406564584124654e-324 -> {"494065645841246544", -323}
struct DecimalExpansion {
    std::string digits;
    int exponent = 0;
};
DecimalExpansion DecimalExpansionOf(double value);

// Writes a double as fixed-point text with `precision` significant digits
// (1 to 18) and `decimals` digits after the separator (0 to 18); values outside
// those ranges are clamped. The value is first expanded to 18 significant
// digits (round to nearest, ties to even), then rounded half-up on that
// expansion at the last digit kept. A result with more integer digits than
// `precision` is written in scientific form, its exponent zero-padded to
// `decimals` digits when `decimals` is at most 4. A result that rounds to zero
// never carries a minus sign; subnormals count as zero; no group separator.
//
//   (1.5414702105716838, 5, 3) -> "1.541"   (-0.0006, 7, 3) -> "-0.001"
//   (1.825, 5, 3)  -> "1.825"               (-0.0004, 7, 3) -> "0.000"
//   (100.5, 7, 0)  -> "101"                 (0.987, 7, 2)   -> "0.99"
//   (123456.78, 5, 3)    -> "1.2346E005"    (99999.9996, 5, 3) -> "1E005"
//   (12345678.0, 7, 0)   -> "1.234568E7"    (12345678.0, 7, 2) -> "1.234568E07"
//   (+inf) -> "INF"   (-inf) -> "-INF"   (NaN) -> "NAN"
// Never throws (beyond std::bad_alloc).
std::string NumberToText(double value, int precision, int decimals, char decimalSeparator);
// The same text written at `out`, which has room for MaxNumberTextBytes
// (the longest: a sign, 18 digits, the separator and 18 decimals); returns
// where it ends. For the texts a sheet's results write by the thousand,
// straight into the results with no string of their own.
inline constexpr std::size_t MaxNumberTextBytes = 40;
char* WriteNumberText(char* out, double value, int precision, int decimals, char decimalSeparator);

// A whole number in decimal digits, as every text the program writes one,
// never through the C locale:
//   -12 -> "-12"     1234567 -> "1234567"     0 -> "0"
std::string IntegerText(long long value);

}  // namespace radon
