// The exact decimal expansion of a double (decimal_expansion.h): the
// digits of m * 2^e from 128-bit integers where they suffice, from base 10^9
// limbs otherwise, rounded to 18 with ties to even.
#include "arithmetic/decimal_expansion.h"

#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "arithmetic/wide_integer.h"

namespace radon {

namespace {

int DigitValue(char c) { return c - '0'; }

// Appends to a text or to a run of digits alike.
void AppendText(std::string& text, std::string_view more) { text.append(more); }
void AppendText(DigitRun& digits, std::string_view more) { digits.Append(more); }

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

}  // namespace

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

}  // namespace radon
