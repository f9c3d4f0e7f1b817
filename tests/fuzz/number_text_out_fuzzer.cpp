// Writing number text: any double with each precision and decimals pair the
// program uses gives "INF", "-INF", "NAN" or a fixed or scientific text of the
// documented form; a fixed text reads back within half a unit of its last
// decimal of the value.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arithmetic/number_text.h"
#include "long_double_reference.h"

namespace {

struct Format {
    int precision, decimals;
};
constexpr Format Formats[] = {{5, 3}, {7, 3}, {7, 0}, {7, 2}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Fail(const char* what, double value, const Format& format,
                       const std::string& text) {
    std::fprintf(stderr, "%s: %a with %d/%d gave \"%s\"\n", what, value, format.precision,
                 format.decimals, text.c_str());
    std::abort();
}

// -?D+(.D{decimals})? with no more than `precision` significant digits.
bool IsFixed(const std::string& text, const Format& format, char separator) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t integerStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == integerStart) return false;
    if (format.decimals > 0) {
        if (i >= text.size() || text[i] != separator) return false;
        const std::size_t fractionStart = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        if (i - fractionStart != static_cast<std::size_t>(format.decimals)) return false;
    }
    if (i != text.size()) return false;
    int significant = 0;
    bool leading = true;
    for (const char c : text) {
        if (!IsDigit(c)) continue;
        if (c != '0') leading = false;
        if (!leading) ++significant;
    }
    // Trailing zeros pad the decimals; only the digits up to the last
    // non-zero one are significant.
    std::size_t last = text.find_last_of("123456789");
    int trailing = 0;
    for (std::size_t j = last == std::string::npos ? text.size() : last + 1; j < text.size(); ++j) {
        if (IsDigit(text[j])) ++trailing;
    }
    return significant - trailing <= format.precision;
}

// -?D(.D+)?ED+ with the exponent zero-padded to the decimals (at most 4).
bool IsScientific(const std::string& text, const Format& format, char separator) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    if (i >= text.size() || !IsDigit(text[i]) || text[i] == '0') return false;
    ++i;
    if (i < text.size() && text[i] == separator) {
        const std::size_t start = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        if (i == start || text[i - 1] == '0') return false;
        if (static_cast<int>(i - start) + 1 > format.precision) return false;
    }
    if (i >= text.size() || text[i] != 'E') return false;
    const std::size_t exponentStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const std::size_t exponentDigits = i - exponentStart;
    if (i != text.size() || exponentDigits == 0) return false;
    if (format.decimals <= 4 && exponentDigits < static_cast<std::size_t>(format.decimals))
        return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const char separator = size > sizeof(double) && (data[sizeof(double)] & 1) != 0 ? ',' : '.';
    for (const Format& format : Formats) {
        const std::string text =
            radon::NumberToText(value, format.precision, format.decimals, separator);
        if (std::isnan(value)) {
            if (text != "NAN") Fail("not NAN", value, format, text);
            continue;
        }
        if (std::isinf(value)) {
            if (text != (value < 0 ? "-INF" : "INF")) Fail("not INF", value, format, text);
            continue;
        }
        if (text.starts_with('-') && text.find_first_of("123456789") == std::string::npos) {
            Fail("minus sign on zero", value, format, text);
        }
        if (text.find('E') != std::string::npos) {
            if (!IsScientific(text, format, separator))
                Fail("malformed scientific text", value, format, text);
            continue;
        }
        if (!IsFixed(text, format, separator)) Fail("malformed fixed text", value, format, text);
        const long double back = ToHardware(radon::TextToNumber(text, separator));
        // Half a unit of the last digit kept: the last decimal, or the last
        // of `precision` significant digits when those end before it; plus
        // the rounding of the 18-digit expansion the text is made from.
        const std::size_t integerStart = text.starts_with('-') ? 1 : 0;
        const std::size_t integerEnd = std::min(text.find(separator), text.size());
        const bool integerIsZero = text.substr(integerStart, integerEnd - integerStart) == "0";
        const int integerDigits = integerIsZero ? 0 : static_cast<int>(integerEnd - integerStart);
        const int lastKept = std::max(-format.decimals, integerDigits - format.precision);
        const long double tolerance =
            0.5L * std::pow(10.0L, lastKept) + std::fabs(static_cast<long double>(value)) * 1e-17L;
        if (std::fabs(back - value) > tolerance)
            Fail("reads back too far off", value, format, text);
    }
    return 0;
}
