#include "sheets/report_values.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "arithmetic/errors.h"
#include "arithmetic/extended.h"
#include "arithmetic/number_text.h"
#include "calculation/calculation.h"
#include "sheets/messages.h"
#include "sheets/report_words.h"

namespace radon {

// How the report names a comparison, in words and as the class its colour
// hangs on. (The word table's texts are string literals, so each word's
// data() ends in its NUL.)
namespace {
struct ComparisonNames {
    // Both point to string literals, so they stay valid after the struct returned by NamesOf is
    // gone.
    const char *word, *cssClass;
};
ComparisonNames NamesOf(LevelComparison comparison, ReportLanguage language) {
    switch (comparison) {
        case LevelComparison::Above:
            return {Words(ReportWord::Above, language).data(), "above"};
        case LevelComparison::Below:
            return {Words(ReportWord::Below, language).data(), "below"};
        case LevelComparison::NotDistinguishable:
            break;
    }
    return {Words(ReportWord::NotDistinguishable, language).data(), "unclear"};
}
}  // namespace

const char* ComparisonWord(LevelComparison comparison, ReportLanguage language) {
    return NamesOf(comparison, language).word;
}
const char* ComparisonClass(LevelComparison comparison) {
    return NamesOf(comparison, ReportLanguage::English).cssClass;
}

namespace {

constexpr int UncertaintyDigits = 2;
constexpr double FixedFormLimit = 1e15;
// The significant digits the results write of a value.
constexpr std::size_t ResultDigits = 15;

// Rounds a normal double's magnitude half-up at `decimals` places (negative:
// to tens, hundreds, ...), on its 18-digit expansion, and writes it in fixed
// form. Returns the text and the number of significant digits it kept.
std::pair<std::string, int> RoundedAt(double value, int decimals, char decimalSeparator) {
    const DecimalExpansion expansion = DecimalExpansionOf(value);
    std::string digits = expansion.digits;
    int exponent = expansion.exponent;  // |value| = 0.digits * 10^exponent
    // How many leading digits survive: 1234.5 has exponent 4, so 0 decimals keep 4. At 0 the first
    // digit alone decides between nothing and a carried 1; below 0 the number is under a tenth of
    // the last place and becomes zero.
    const int kept = exponent + decimals;
    if (kept < 0) {
        digits.clear();
    } else {
        const bool up = static_cast<std::size_t>(kept) < digits.size() &&
                        digits[static_cast<std::size_t>(kept)] >= '5';
        digits.resize(std::min(digits.size(), static_cast<std::size_t>(kept)));
        if (up) {
            std::size_t at = digits.size();
            while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
            // Every kept digit was a 9, or none was kept: the carry becomes a new leading 1, and
            // the exponent grows with it.
            if (at == 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[at - 1];
            }
        }
    }
    // The integer the kept digits make, scaled by 10^-decimals.
    std::string integer = digits;
    const int significant =
        static_cast<int>(integer.size() - std::min(integer.size(), integer.find_first_not_of('0')));
    // Taken anew because a carry may have raised the exponent. Zeros fill the places beyond the
    // digits the expansion has.
    const int integerDigits = exponent + decimals;  // digits left of the scaled point
    while (static_cast<int>(integer.size()) < integerDigits) integer += '0';
    if (integer.find_first_not_of('0') == std::string::npos) integer = "0";
    std::string text;
    if (decimals <= 0) {
        for (int i = 0; i < -decimals && integer != "0"; ++i) integer += '0';
        text = integer;
    } else {
        while (integer.size() <= static_cast<std::size_t>(decimals)) integer.insert(0, "0");
        text = integer.substr(0, integer.size() - static_cast<std::size_t>(decimals)) +
               decimalSeparator +
               integer.substr(integer.size() - static_cast<std::size_t>(decimals));
    }
    // A negative number that rounds to zero loses its sign: -0.004 at two decimals is "0.00".
    const bool zero =
        text.find_first_not_of(std::string("0") + decimalSeparator) == std::string::npos;
    if (value < 0 && !zero) text.insert(0, "-");
    return {text, significant};
}

}  // namespace

RoundedResult GumRounded(double value, double expandedUncertainty, char decimalSeparator) {
    // Written as !(U > 0) so that NaN lands here too.
    if (!(expandedUncertainty > 0) || !std::isfinite(expandedUncertainty) ||
        !std::isnormal(expandedUncertainty) || !std::isfinite(value)) {
        return {
            NumberToText(value, ConcentrationPrecision, ConcentrationDecimals, decimalSeparator),
            "0"};
    }
    // Beyond 10^15 the fixed form is a string of digits no one reads (a
    // slipped exponent makes hundreds): both in the form the results use.
    if (std::abs(value) >= FixedFormLimit || expandedUncertainty >= FixedFormLimit) {
        return {
            NumberToText(value, ConcentrationPrecision, ConcentrationDecimals, decimalSeparator),
            NumberToText(expandedUncertainty, ConcentrationPrecision, ConcentrationDecimals,
                         decimalSeparator)};
    }
    const DecimalExpansion expansion = DecimalExpansionOf(expandedUncertainty);
    // The place of U's second digit: 0.6166 has exponent 0, giving 2 decimals; 1234 has exponent
    // 4, giving -2, so rounding to hundreds.
    int decimals = UncertaintyDigits - expansion.exponent;
    auto [uncertainty, significant] = RoundedAt(expandedUncertainty, decimals, decimalSeparator);
    // 0.0996 at 3 decimals becomes 0.100, three digits; one decimal fewer gives "0.10". The value
    // below must use this reduced count as well.
    if (significant > UncertaintyDigits) {  // rounding carried into a new digit: 0.996 -> 1.0
        --decimals;
        uncertainty = RoundedAt(expandedUncertainty, decimals, decimalSeparator).first;
    }
    // RoundedAt needs a normal double, so for a zero or subnormal value 1 stands in, to give the
    // text its shape.
    std::string text = std::isnormal(value) ? RoundedAt(value, decimals, decimalSeparator).first
                                            : RoundedAt(1, decimals, decimalSeparator).first;
    if (!std::isnormal(value)) {  // zero: the same places, all zero
        for (char& character : text) {
            if (character != decimalSeparator) character = '0';
        }
        if (text.size() > 1 && text[0] == '0' && text[1] == '0') text = "0";
    }
    return {text, uncertainty};
}

std::string RoundedUpText(double value, char decimalSeparator) {
    if (!(value > 0) || !std::isfinite(value) || !std::isnormal(value)) {
        return NumberToText(value, ConcentrationPrecision, ConcentrationDecimals, decimalSeparator);
    }
    DecimalExpansion expansion = DecimalExpansionOf(value);
    // The limit as the results write it, to 15 significant digits (half-up
    // on the 18-digit expansion): the digits beyond are the double's own,
    // and 0.1 must not read as above 0.10.
    std::string& digits = expansion.digits;
    if (digits.size() > ResultDigits) {
        const bool up = digits[ResultDigits] >= '5';
        digits.resize(ResultDigits);
        if (up) {
            std::size_t at = digits.size();
            while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
            if (at == 0) {
                digits.insert(digits.begin(), '1');
                ++expansion.exponent;
            } else {
                ++digits[at - 1];
            }
        }
    }
    // value = 0.d1 d2 d3... * 10^exponent: keep d1 d2, one up when any
    // later digit is not zero.
    int kept = (digits[0] - '0') * 10 + (digits.size() > 1 ? digits[1] - '0' : 0);
    int exponent = expansion.exponent;
    if (digits.size() > 2 && digits.find_first_not_of('0', 2) != std::string::npos) ++kept;
    if (kept == 100) {  // 99.1 -> 100: still two digits, one place up
        kept = 10;
        ++exponent;
    }
    std::string text = IntegerText(kept);
    const int decimals = UncertaintyDigits - exponent;  // value = kept * 10^-decimals
    if (decimals <= 0) return text + std::string(static_cast<std::size_t>(-decimals), '0');
    while (text.size() <= static_cast<std::size_t>(decimals)) text.insert(0, "0");
    const std::size_t point = text.size() - static_cast<std::size_t>(decimals);
    return text.substr(0, point) + decimalSeparator + text.substr(point);
}

double ReadReferenceLevel(std::string_view text, char decimalSeparator, LevelMessage notAboveZero) {
    const double level = RoundToDouble(TextToNumber(text, decimalSeparator));
    // Tested after rounding to double, so a level that becomes zero there is refused too.
    if (!(level > 0)) throw Exception(notAboveZero(text));
    return level;
}

double ReadLevelEitherSeparator(std::string_view text, LevelMessage notAboveZero) {
    try {
        return ReadReferenceLevel(text, '.', notAboveZero);
    } catch (const EConvertError&) {
        // Only a text that is no number gets this second reading; a level not above zero is
        // reported from the first.
        return ReadReferenceLevel(text, ',', notAboveZero);
    }
}

std::string LevelText(std::string text, char decimalSeparator) {
    for (char& character : text) {
        if (character == '.' || character == ',') character = decimalSeparator;
    }
    return text;
}

LevelComparison CompareWithLevel(double value, double expandedUncertainty, double level) {
    // Added as extended values, so that rounding a sum to double cannot move an end of the
    // interval across the level. The comparisons are strict: 100 ± 10 against 110 is not
    // distinguishable.
    const Extended low = CheckedAdd(value, -Extended{expandedUncertainty});
    const Extended high = CheckedAdd(value, expandedUncertainty);
    if (low > Extended{level}) return LevelComparison::Above;
    if (high < Extended{level}) return LevelComparison::Below;
    return LevelComparison::NotDistinguishable;
}

}  // namespace radon
