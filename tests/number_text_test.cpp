#include "arithmetic/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "expected_texts.h"
#include "test_support.h"

namespace radon {
namespace {

struct WrittenCase {
    double value;
    int precision;
    int decimals;
    const char* text;
};

// The worked examples of the written form, plus the corners of each step.
const WrittenCase WrittenCases[] = {
    {1.5414702105716838, 5, 3, "1.541"},
    {1.825, 5, 3, "1.825"},  // 1.8249999999999999556 rounds up on its 18-digit expansion
    // Just below a half, and within half a unit of the 18th digit of it:
    // the expansion rounds these up to the half, and the half rounds up.
    {0.2185, 7, 3, "0.219"},
    {1.0585, 4, 3, "1.059"},
    {0.000155, 7, 5, "0.00016"},
    {-1.3105, 7, 3, "-1.311"},
    {3.65, 7, 3, "3.650"},
    {0, 7, 3, "0.000"},
    {-0.0004, 7, 3, "0.000"},  // rounds to zero: no minus sign
    {-0.0006, 7, 3, "-0.001"},
    {100, 7, 0, "100"},
    {100.5, 7, 0, "101"},
    {1, 7, 2, "1.00"},
    {0.987, 7, 2, "0.99"},
    {1.2345678e5, 5, 3, "1.2346E005"},
    {9.99999996e4, 5, 3, "1E005"},  // the carry runs out of the first digit
    {1.2345678e7, 7, 0, "1.234568E7"},
    {1.2345678e7, 7, 2, "1.234568E07"},
    {-0.0, 7, 3, "0.000"},
    {130, 7, 0, "130"},
    {0.5, 7, 0, "1"},  // half-up, not half-even
    {0.4, 7, 0, "0"},
    {-2.5, 7, 0, "-3"},
    {99999.5, 5, 0, "1E5"},
    {12345.4, 5, 3, "12345.000"},  // five digits kept, the rest padded with zeros
    {0.05, 7, 2, "0.05"},
    {0.005, 7, 2, "0.01"},  // 0.005000000000000000104 is above the half
    {0.0049, 7, 2, "0.00"},
    {1e-5, 7, 3, "0.000"},  // rounding position below the first digit
    {-1234.5678, 7, 3, "-1234.568"},
    {1e300, 7, 3, "1E300"},
    {1.5e10, 7, 2, "1.5E10"},
    {123456789012.0, 7, 5, "1.234568E11"},  // more than four decimals: no padding
    {std::numeric_limits<double>::infinity(), 5, 3, "INF"},
    {-std::numeric_limits<double>::infinity(), 7, 0, "-INF"},
    {std::numeric_limits<double>::quiet_NaN(), 7, 2, "NAN"},
    {std::numeric_limits<double>::denorm_min(), 7, 3, "0.000"},
    {-std::numeric_limits<double>::denorm_min(), 7, 0, "0"},
};

TEST(NumberToText, WritesEveryCaseExactly) {
    for (const auto& row : WrittenCases) {
        EXPECT_EQ(NumberToText(row.value, row.precision, row.decimals, '.'), row.text)
            << "value " << Hex(row.value) << ", precision " << row.precision << ", decimals "
            << row.decimals;
    }
}

// The fixed form by its definition, on the tested expansion: rounded
// half-up at the last digit kept, written with `decimals` decimals. Nothing
// where the scientific form applies.
std::optional<std::string> FixedFormByDefinition(double value, int precision, int decimals) {
    const DecimalExpansion expansion = DecimalExpansionOf(value);
    std::string digits = expansion.digits;
    int exponent = expansion.exponent;
    const int kept = std::min(exponent + decimals, precision);
    if (kept < 0) {
        digits.clear();
    } else {
        const bool up = digits[static_cast<std::size_t>(kept)] >= '5';
        digits.resize(static_cast<std::size_t>(kept));
        std::size_t at = digits.size();
        for (; up && at > 0 && digits[at - 1] == '9'; --at) digits[at - 1] = '0';
        if (up && at == 0) {
            digits = "1";
            ++exponent;
        } else if (up) {
            ++digits[at - 1];
        }
    }
    if (digits.find_first_not_of('0') == std::string::npos) {
        digits.clear();
        exponent = 0;
    }
    if (exponent > precision) return std::nullopt;
    // The digits placed at their exponent, with zeros around them.
    const int before = std::max(exponent, 1);
    std::string placed(static_cast<std::size_t>(std::max(-exponent, 0) + (exponent <= 0 ? 1 : 0)),
                       '0');
    placed += digits;
    placed.resize(static_cast<std::size_t>(before) + static_cast<std::size_t>(decimals), '0');
    std::string text = (std::signbit(value) && !digits.empty()) ? "-" : "";
    text += placed.substr(0, static_cast<std::size_t>(before));
    if (decimals > 0) text += "." + placed.substr(static_cast<std::size_t>(before));
    return text;
}

// Random values of every size a result takes, and the doubles right beside
// each half of the last decimal, where a shortcut past the 18-digit
// expansion would round the wrong way.
TEST(NumberToText, RoundsEveryValueAsItsExpansionSays) {
    std::mt19937_64 random(27);
    const struct {
        int precision, decimals;
    } pairs[] = {{7, 3}, {7, 5}, {4, 3}, {5, 3}, {7, 0}, {18, 18}, {3, 6}, {17, 2}};
    int compared = 0;
    for (int i = 0; i < 200'000; ++i) {
        const auto pair = pairs[static_cast<std::size_t>(i) % std::size(pairs)];
        double value = 0;
        if (i % 2 == 0) {
            value = std::ldexp(static_cast<double>(random() >> 11), -53) *
                    std::pow(10.0, static_cast<int>(random() % 16) - 7);
        } else {
            const double unit = std::pow(10.0, -pair.decimals);
            const auto whole = static_cast<double>(random() % 2'000'000);
            value = (whole + 0.5) * unit;
            for (int step = static_cast<int>(random() % 5) - 2; step != 0;
                 step += step < 0 ? 1 : -1) {
                value = std::nextafter(value, step < 0 ? 0.0 : 1e300);
            }
        }
        if (i % 3 == 0) value = -value;
        const std::optional<std::string> expected =
            FixedFormByDefinition(value, pair.precision, pair.decimals);
        if (!expected) continue;
        ++compared;
        ASSERT_EQ(NumberToText(value, pair.precision, pair.decimals, '.'), *expected)
            << Hex(value) << ", precision " << pair.precision << ", decimals " << pair.decimals;
    }
    EXPECT_GT(compared, 100'000);
}

TEST(NumberToText, UsesTheGivenSeparatorInBothForms) {
    EXPECT_EQ(NumberToText(3.65, 7, 3, ','), "3,650");
    EXPECT_EQ(NumberToText(-0.0006, 7, 3, ','), "-0,001");
    EXPECT_EQ(NumberToText(1.2345678e7, 7, 2, ','), "1,234568E07");
}

// A sheet's results reserve MaxNumberTextBytes for each number and write it
// in place: the longest texts fit, and nothing is written past the end
// returned. (The long texts' digits are the doubles' exact values by
// Python's decimal module.)
TEST(WriteNumberText, WritesTheTextInItsRoomAndNothingBeyond) {
    const struct {
        double value;
        int precision, decimals;
        const char* text;
    } cases[] = {
        {-123456789012345678.0, 18, 18, "-123456789012345680.000000000000000000"},
        {-1.2345678901234567e308, 18, 4, "-1.23456789012345674E0308"},
        {-0.1, 18, 18, "-0.100000000000000006"},
        {1.5414702105716838, 5, 3, "1.541"},
        {-0.0006, 7, 3, "-0.001"},
        {99999.9996, 5, 3, "1E005"},
        {std::numeric_limits<double>::denorm_min(), 7, 3, "0.000"},
        {-std::numeric_limits<double>::infinity(), 7, 3, "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), 7, 3, "NAN"},
    };
    for (const auto& row : cases) {
        std::string room(MaxNumberTextBytes + 8, '#');
        const char* const end =
            WriteNumberText(room.data(), row.value, row.precision, row.decimals, '.');
        const auto length = static_cast<std::size_t>(end - room.data());
        EXPECT_EQ(room.substr(0, length), row.text) << row.text;
        EXPECT_LE(length, MaxNumberTextBytes) << row.text;
        EXPECT_EQ(room.find_first_not_of('#', length), std::string::npos) << row.text;
    }
}

TEST(NumberToText, NeverWritesAGroupSeparator) {
    for (const double value : {1234.0, 1234567.0, -9876543.21}) {
        const std::string text = NumberToText(value, 7, 2, '.');
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        EXPECT_EQ(text.find(' '), std::string::npos) << text;
    }
}

struct ReadCase {
    const char* text;
    char separator;
    Extended value;
};

// Expected values are the nearest extended values of the decimals: the digits
// form an exact integer and one correctly rounded scaling follows.
const ReadCase ReadCases[] = {
    {"100", '.', 100},
    {"  22  ", '.', 22},
    {"+1.5", '.', Bits(0xC000000000000000ULL, 0x3FFF)},
    {"-1.5", '.', -Bits(0xC000000000000000ULL, 0x3FFF)},
    {".", '.', 0},
    {"5.", '.', 5},
    {".5", '.', Bits(0x8000000000000000ULL, 0x3FFE)},
    {"0.1", '.', Bits(0xCCCCCCCCCCCCCCCDULL, 0x3FFB)},
    {"123.456", '.', Bits(0xF6E978D4FDF3B646ULL, 0x4005)},
    {"1,5", ',', Bits(0xC000000000000000ULL, 0x3FFF)},
    {"2E", '.', 2},
    {"2e+", '.', 2},
    {"1e3", '.', 1000},
    {"1.5E-3", '.', Bits(0xC49BA5E353F7CED9ULL, 0x3FF5)},
    {"-1e-3", '.', -Bits(0x83126E978D4FDF3BULL, 0x3FF5)},
    {"1E400", '.', Bits(0xDA763FC8CB9FF9E6ULL, 0x452F)},
    {"1E0500", '.',
     Bits(0xF9B2FF649B8695D7ULL, 0x467B)},  // four exponent digits, but 050 stays below the limit
    {"1E499", '.', Bits(0xC7C265EA160544ACULL, 0x4678)},
    {"0E4999", '.', 0},
    {"000000000000000000000000000001", '.', 1},
    {"9999999999999999999", '.', Bits(0x8AC7230489E7FFFFULL, 0x403E)},  // 19 digits, still exact
    // 21 digits: each step after the 19th rounds, and here the steps end one
    // unit below the nearest value (...ED00), as the rule reads it.
    {"738121593715607420925", '.', Bits(0xA00DFABAFE7FECFFULL, 0x4044)},
    {"0.000000000000000000000000001", '.',
     Bits(0x9E74D1B791E07E48ULL, 0x3FA5)},  // 10^27: the largest exact power
    {"-0", '.', -Extended()},
    {".e5", '.', 0},  // a lone separator is a mantissa of zero
};

TEST(TextToNumber, ReadsEveryCaseToTheBit) {
    for (const auto& row : ReadCases) {
        const Extended value = TextToNumber(row.text, row.separator);
        EXPECT_EQ(Hex(value), Hex(row.value)) << "text \"" << row.text << "\"";
    }
}

// A plain cell (digits and perhaps the separator) reads in one pass; with
// a space before it, the same text takes the general scan. Both must give
// the same bits, for up to 19 digits and beyond.
TEST(TextToNumber, PlainCellsReadAsTheGeneralScanReadsThem) {
    std::mt19937_64 random(19);
    for (int i = 0; i < 100'000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 22);
        const int separatorAt = static_cast<int>(random() % static_cast<std::uint64_t>(digits + 2));
        const char separator = i % 2 == 0 ? '.' : ',';
        std::string text;
        for (int at = 0; at < digits; ++at) {
            if (at == separatorAt) text += separator;
            text += static_cast<char>('0' + random() % 10);
        }
        if (separatorAt == digits) text += separator;
        const Extended plain = TextToNumber(text, separator);
        ASSERT_EQ(Hex(plain), Hex(TextToNumber(" " + text, separator))) << "\"" << text << "\"";
    }
}

struct RejectedCase {
    const char* text;
    char separator;
    NumberTextRefusal reason;
};

constexpr auto NoDigits = NumberTextRefusal::NoDigits;
constexpr auto TextAfterNumber = NumberTextRefusal::TextAfterNumber;
constexpr auto ExponentTooLong = NumberTextRefusal::ExponentTooLong;
constexpr auto OutOfRange = NumberTextRefusal::OutOfRange;

const RejectedCase RejectedCases[] = {
    {"", '.', NoDigits},
    {"   ", '.', NoDigits},
    {"+", '.', NoDigits},
    {"-", '.', NoDigits},
    {"\t1", '.', NoDigits},  // only code 32 counts as a space
    {"1\t", '.', TextAfterNumber},
    {"1 000", '.', TextAfterNumber},  // an inner space
    {"1,5", '.', TextAfterNumber},    // the other separator
    {"1.5", ',', TextAfterNumber},
    {"1.000.000", '.', TextAfterNumber},
    {"1.2.3", '.', TextAfterNumber},
    {"abc", '.', NoDigits},
    {"e5", '.', NoDigits},             // no mantissa
    {"1E5000", '.', ExponentTooLong},  // 500 reached after three digits: the fourth stays unread
    {"1E-5000", '.', ExponentTooLong},
    {"1E4999", '.', OutOfRange},  // 10^4999 leaves the extended range
    {"1E-4999", '.', OutOfRange},
    {"2e4932", '.', OutOfRange},  // the power fits, the product does not
    {"1 e5", '.', TextAfterNumber},
    {"1e 5", '.', TextAfterNumber},
    {"++1", '.', NoDigits},
    {"0x10", '.', TextAfterNumber},
    {"1_000", '.', TextAfterNumber},
};

TEST(TextToNumber, RejectsMalformedAndOutOfRangeTexts) {
    for (const auto& row : RejectedCases) {
        try {
            const Extended value = TextToNumber(row.text, row.separator);
            ADD_FAILURE() << "text \"" << row.text << "\" read as " << Hex(value);
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(), expected::InvalidNumber(row.text));
        }
    }
}

TEST(ReadNumberText, NamesTheReasonForEachRefusal) {
    for (const auto& row : RejectedCases) {
        const NumberReading reading = ReadNumberText(row.text, row.separator);
        EXPECT_EQ(static_cast<int>(reading.refusal), static_cast<int>(row.reason))
            << "text \"" << row.text << "\"";
        EXPECT_EQ(Hex(reading.value), Hex(Extended())) << "text \"" << row.text << "\"";
    }
}

TEST(TextToNumber, MessageQuotesTheWholeUntrimmedText) {
    const auto messageFor = [](std::string_view text) {
        try {
            TextToNumber(text, '.');
        } catch (const EConvertError& error) {
            return std::string(error.what());
        }
        return std::string("(accepted)");
    };
    EXPECT_EQ(messageFor(""), expected::InvalidNumber(""));
    EXPECT_EQ(messageFor(" 1 2 "), expected::InvalidNumber(" 1 2 "));
    EXPECT_EQ(messageFor("Süd"), expected::InvalidNumber("Süd"));
}

TEST(RoundToDouble, OverflowsOnlyBeyondTheDoubleRange) {
    EXPECT_THROW(RoundToDouble(TextToNumber("1E400", '.')), EOverflow);
    EXPECT_THROW(RoundToDouble(TextToNumber("-1E309", '.')), EOverflow);
    try {
        RoundToDouble(TextToNumber("1E400", '.'));
    } catch (const EOverflow& error) {
        EXPECT_STREQ(error.what(), expected::Overflow);
    }
    EXPECT_EQ(RoundToDouble(TextToNumber("1.7976931348623157E308", '.')),
              std::numeric_limits<double>::max());
    // Too small for a double: zero or a subnormal, without a report.
    EXPECT_EQ(RoundToDouble(TextToNumber("1E-400", '.')), 0.0);
    EXPECT_EQ(RoundToDouble(TextToNumber("5E-324", '.')),
              std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(RoundToDouble(Extended::Infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(RoundToDouble(Extended::QuietNaN())));
}

TEST(RoundToDouble, RoundsToNearest) {
    // 0.1 in extended is not the double 0.1 until it is stored.
    EXPECT_NE(TextToNumber("0.1", '.'), Extended{0.1});
    EXPECT_EQ(RoundToDouble(TextToNumber("0.1", '.')), 0.1);
    EXPECT_EQ(RoundToDouble(TextToNumber("100.5", '.')), 100.5);
}

// A text written with the program's own pairs reads back within half a unit of
// its last decimal, with either separator.
TEST(NumberText, WrittenTextsReadBack) {
    const double values[] = {0.0, 1.0, 100.5, 0.987, 130.0, -42.125, 1.5414702105716838, 3.65};
    const struct { int precision, decimals; } pairs[] = {{5, 3}, {7, 3}, {7, 0}, {7, 2}};
    for (const char separator : {'.', ','}) {
        for (const double value : values) {
            for (const auto pair : pairs) {
                const std::string text =
                    NumberToText(value, pair.precision, pair.decimals, separator);
                const Extended back = TextToNumber(text, separator);
                EXPECT_LE(std::fabs(back.ToDouble() - value),
                          0.5 * std::pow(10.0, -pair.decimals) + 1e-12)
                    << Hex(value) << " -> \"" << text << "\"";
            }
        }
    }
}

TEST(DecimalExpansion, CoversZeroSubnormalsAndNonFiniteValues) {
    const std::string zeros(18, '0');
    const struct {
        const char* name;
        double value;
        const char* digits;
        int exponent;
    } rows[] = {
        {"+0", 0.0, zeros.c_str(), 0},
        {"-0", -0.0, zeros.c_str(), 0},
        // 2^-1074 = 4.940656458412465441765...e-324
        {"the smallest subnormal", std::numeric_limits<double>::denorm_min(), "494065645841246544",
         -323},
        // (2^52 - 1) * 2^-1074 = 2.225073858507200889024...e-308
        {"the largest subnormal", 2.2250738585072009e-308, "222507385850720089", -307},
        {"-3 * 2^-1074: the sign is dropped", -1.48219693752373963e-323, "148219693752373963",
         -322},
        {"infinity has no digits", std::numeric_limits<double>::infinity(), "", 0},
        {"NaN has no digits", std::numeric_limits<double>::quiet_NaN(), "", 0},
    };
    for (const auto& row : rows) {
        const DecimalExpansion expansion = DecimalExpansionOf(row.value);
        EXPECT_EQ(expansion.digits, row.digits) << row.name;
        EXPECT_EQ(expansion.exponent, row.exponent) << row.name;
    }
}

// The 18-digit expansion against the standard library's exact conversion
// (where the library has one), on doubles of every exponent.
TEST(DecimalExpansion, IsTheExactValueRoundedTo18DigitsTiesToEven) {
    EXPECT_EQ(DecimalExpansionOf(1.5414702105716838).digits, "154147021057168376");
    EXPECT_EQ(DecimalExpansionOf(0.1).digits, "100000000000000006");
    EXPECT_EQ(DecimalExpansionOf(1e300).exponent, 301);
#if defined(__cpp_lib_to_chars) && !defined(__EMSCRIPTEN__)
    std::mt19937_64 random(18);
    for (int i = 0; i < 50'000; ++i) {
        std::uint64_t bits = random() & 0x7FFFFFFFFFFFFFFFULL;
        if (i % 5 == 0) bits &= 0x000FFFFFFFFFFFFFULL;                         // subnormals
        if (i % 3 == 0) bits &= ~((std::uint64_t{1} << (random() % 52)) - 1);  // short significands
        if (bits == 0 || (bits >> 52) == 0x7FF) continue;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        char buffer[40];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 17)
                .ptr;
        const std::string text(buffer, end);  // d.<17 digits>e<sign><digits>
        const std::string digits = text.substr(0, 1) + text.substr(2, 17);
        const int exponent = std::stoi(text.substr(text.find('e') + 1)) + 1;
        const DecimalExpansion expansion = DecimalExpansionOf(value);
        ASSERT_EQ(expansion.digits, digits) << Hex(value);
        ASSERT_EQ(expansion.exponent, exponent) << Hex(value);
    }
#endif
}

}  // namespace
}  // namespace radon
