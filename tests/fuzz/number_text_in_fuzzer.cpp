// Reading number text: any bytes, with either separator, give a value or
// EConvertError and nothing else. Where the text has at most 19 significant
// digits and a power of ten small enough to be exact, the value must be the
// correctly rounded extended value of the decimal, which the C library's own
// conversion (std::from_chars, "C" locale) gives independently.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "arithmetic/number_text.h"
#include "long_double_reference.h"

namespace {

// The text in the form std::from_chars reads: no spaces, no "+", "." as the
// separator, an exponent with digits. Counts what the oracle needs to know
// whether the comparison applies.
struct Canonical {
    std::string text;
    int significantDigits = 0;
    long long scale = 0;  // exponent minus fraction digits
    bool hasDigit = false;
};

Canonical Canonicalise(std::string_view text, char separator) {
    Canonical canonical;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = text.size();
    while (end > i && text[end - 1] == ' ') --end;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') canonical.text += '-';
        ++i;
    }
    bool leading = true;
    int fractionDigits = 0;
    bool inFraction = false;
    for (; i < end && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == separator) {
            canonical.text += '.';
            inFraction = true;
            continue;
        }
        canonical.text += text[i];
        canonical.hasDigit = true;
        if (inFraction) ++fractionDigits;
        if (text[i] != '0') leading = false;
        if (!leading) ++canonical.significantDigits;
    }
    long long exponent = 0;
    if (i < end) {
        ++i;
        bool negative = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        for (; i < end; ++i) exponent = exponent * 10 + (text[i] - '0');
        if (negative) exponent = -exponent;
    }
    canonical.text += 'e' + std::to_string(exponent);
    canonical.scale = exponent - fractionDigits;
    return canonical;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char separator = (data[0] & 1) != 0 ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    radon::Extended value;
    try {
        value = radon::TextToNumber(text, separator);
    } catch (const radon::EConvertError&) {
        return 0;  // the one failure allowed
    }
    if (!value.IsFinite()) std::abort();  // accepted texts are finite

    const Canonical canonical = Canonicalise(text, separator);
    if (!canonical.hasDigit || canonical.significantDigits > 19 || canonical.scale > 27 ||
        canonical.scale < -27) {
        return 0;
    }
    long double expected = 0;
    const auto result = std::from_chars(canonical.text.data(),
                                        canonical.text.data() + canonical.text.size(), expected);
    if (result.ec != std::errc() || result.ptr != canonical.text.data() + canonical.text.size()) {
        std::fprintf(stderr, "oracle could not read \"%s\"\n", canonical.text.c_str());
        std::abort();
    }
    if (value != FromHardware(expected)) {
        std::fprintf(stderr, "\"%.*s\" read as %La, the decimal is %La\n",
                     static_cast<int>(text.size()), text.data(), ToHardware(value), expected);
        std::abort();
    }
    return 0;
}
