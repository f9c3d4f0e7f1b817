// The elementary functions of the extended format: e^x and the powers of
// ten, each correctly rounded, in integer arithmetic on top of the format's
// one rounding step.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "arithmetic/exp_table.h"
#include "arithmetic/extended.h"
#include "arithmetic/extended_internal.h"
#include "arithmetic/wide_integer.h"

namespace radon {

namespace {

using detail::DefaultNaN;
using detail::HalfBits;
using detail::Infinity;
using detail::Normalized;
using detail::Quieted;
using detail::RoundPack;
using detail::SignedWide;
using detail::SignificandBits;
using detail::Unpack;
using detail::Unpacked;
using detail::Unsupported;
using detail::Wide;
using detail::Zero;

}  // namespace

namespace {

using Limb = std::uint64_t;

// The precisions the series tries, in 64-bit limbs of fraction: 256 bits
// first (the table route has already tried 128), then twice as many each time
// the result is not certain yet, up to 2048 bits.
constexpr int FirstFractionLimbs = 4;
constexpr int LastFractionLimbs = 32;

// A non-negative fixed-point number of up to LastFractionLimbs limbs of
// fraction: limbs of 64 bits, least significant first, the last one the
// integer part and all others fraction. Every operation truncates, by less
// than one unit of the last place ("a unit" below); the callers count those
// units. The limbs live in the object itself, so that e^x never allocates.
class Fixed {
public:
    explicit Fixed(int fractionLimbs) : size_(static_cast<std::size_t>(fractionLimbs) + 1) {}
    static Fixed Integer(int fractionLimbs, Limb value) {
        Fixed number(fractionLimbs);
        number.limbs_[number.size_ - 1] = value;
        return number;
    }

    int FractionLimbs() const { return static_cast<int>(size_) - 1; }
    Limb operator[](std::size_t index) const { return limbs_[index]; }
    bool IsZero() const {
        for (std::size_t i = 0; i < size_; ++i) {
            if (limbs_[i] != 0) return false;
        }
        return true;
    }

    // significand * 2^exponent, truncated; the value must be below 2^64.
    static Fixed FromScaled(int fractionLimbs, std::uint64_t significand, int exponent) {
        Fixed number(fractionLimbs);
        const int position = exponent + HalfBits * fractionLimbs;  // of the significand's bit 0
        if (position < 0) {
            number.limbs_[0] = position <= -HalfBits ? 0 : significand >> -position;
            return number;
        }
        const auto index = static_cast<std::size_t>(position / HalfBits);
        const int shift = position % HalfBits;
        number.limbs_[index] = significand << shift;
        if (shift != 0 && index + 1 < number.size_)
            number.limbs_[index + 1] = significand >> (HalfBits - shift);
        return number;
    }

    friend std::strong_ordering operator<=>(const Fixed& left, const Fixed& right) {
        for (std::size_t i = left.size_; i-- > 0;) {
            if (left.limbs_[i] != right.limbs_[i]) return left.limbs_[i] <=> right.limbs_[i];
        }
        return std::strong_ordering::equal;
    }

    Fixed& operator+=(const Fixed& addend) {
        Limb carry = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const Wide sum = Wide{limbs_[i]} + addend.limbs_[i] + carry;
            limbs_[i] = static_cast<Limb>(sum);
            carry = static_cast<Limb>(sum >> HalfBits);
        }
        return *this;
    }
    // For a subtrahend not above this number.
    Fixed& operator-=(const Fixed& subtrahend) {
        Limb borrow = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const Wide difference = Wide{limbs_[i]} - subtrahend.limbs_[i] - borrow;
            limbs_[i] = static_cast<Limb>(difference);
            borrow = (difference >> HalfBits) != 0 ? 1 : 0;
        }
        return *this;
    }
    // This number plus or minus `units` units of the last place.
    Fixed Offset(Limb units, bool down) const {
        Fixed offset(FractionLimbs());
        offset.limbs_[0] = units;
        Fixed result = *this;
        if (!down) return result += offset;
        if (result < offset) return Fixed(FractionLimbs());
        return result -= offset;
    }

    // For a product below 2^64.
    Fixed operator*(Limb factor) const {
        Fixed product(FractionLimbs());
        Limb carry = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const Wide partial = Wide{limbs_[i]} * factor + carry;
            product.limbs_[i] = static_cast<Limb>(partial);
            carry = static_cast<Limb>(partial >> HalfBits);
        }
        return product;
    }
    Fixed operator/(Limb divisor) const {
        Fixed quotient(FractionLimbs());
        Wide remainder = 0;
        for (std::size_t i = size_; i-- > 0;) {
            const Wide dividend = (remainder << HalfBits) | limbs_[i];
            quotient.limbs_[i] = static_cast<Limb>(dividend / divisor);
            remainder = dividend % divisor;
        }
        return quotient;
    }
    // For a product below 2^64: the full product, then its fraction cut back.
    Fixed operator*(const Fixed& multiplier) const {
        const std::size_t size = size_;
        std::array<Limb, 2 * MaxLimbs> full{};
        for (std::size_t i = 0; i < size; ++i) {
            Limb carry = 0;
            for (std::size_t j = 0; j < size; ++j) {
                const Wide partial = Wide{limbs_[i]} * multiplier.limbs_[j] + full[i + j] + carry;
                full[i + j] = static_cast<Limb>(partial);
                carry = static_cast<Limb>(partial >> HalfBits);
            }
            full[i + size] = carry;
        }
        Fixed product(FractionLimbs());
        for (std::size_t i = 0; i < size; ++i) product.limbs_[i] = full[i + size - 1];
        return product;
    }

    // The value times 2^scale rounded to the extended format. The top
    // non-zero limb and the one below it hold at least 65 significant bits,
    // the significand and its rounding bit; the limbs further down only count
    // as sticky.
    Extended Rounded(int scale) const {
        std::size_t top = size_ - 1;
        while (top > 1 && limbs_[top] == 0) --top;
        const Wide window = (Wide{limbs_[top]} << HalfBits) | limbs_[top - 1];
        bool sticky = false;
        for (std::size_t i = 0; i + 1 < top; ++i) sticky = sticky || limbs_[i] != 0;
        const int exponent = scale + HalfBits * (static_cast<int>(top) - 1 - FractionLimbs());
        return RoundPack(false, window, exponent, sticky);
    }

private:
    static constexpr std::size_t MaxLimbs = LastFractionLimbs + 1;
    std::array<Limb, MaxLimbs> limbs_{};
    std::size_t size_;
};

// ln 2 = 2 atanh(1/3) = sum over n of 2 / ((2n + 1) 3^(2n + 1)), below the
// true value by at most `error` units.
struct Approximation {
    Fixed value;
    Limb error = 0;
};

Approximation ComputeLn2(int fractionLimbs) {
    Approximation ln2{Fixed(fractionLimbs), 3};  // the tail left out: below three units
    Fixed power = Fixed::Integer(fractionLimbs, 2) / 3;
    for (Limb n = 0; !power.IsZero(); ++n) {
        ln2.value += power / (2 * n + 1);
        power = power / 9;
        // power carries at most 9/8 units of error from its divisions, and
        // each term adds one more of its own.
        ln2.error += 3;
    }
    return ln2;
}

// The least exponent for which e^x is still 1 after rounding: below 2^-70 the
// series beyond 1 is far under half a unit of the last place of 1.
constexpr int TinyExponentLimit = -70;
// From |x| >= 2^14 on e^x leaves the extended range either way.
constexpr int HugeExponentLimit = 14;

// ln 2 at each precision tried, worked out once.
const Approximation& Ln2Approximation(int fractionLimbs) {
    static_assert(FirstFractionLimbs * 8 == LastFractionLimbs, "four precisions, doubling");
    static const std::array<Approximation, 4> Table = {
        ComputeLn2(FirstFractionLimbs), ComputeLn2(FirstFractionLimbs * 2),
        ComputeLn2(FirstFractionLimbs * 4), ComputeLn2(LastFractionLimbs)};
    std::size_t level = 0;
    while (Table[level].value.FractionLimbs() != fractionLimbs) ++level;
    return Table[level];
}

// e^x = 2^k e^r for |x| = magnitude * 2^exponent, with 2^-70 <= |x| < 2^14,
// at the given precision; `certain` tells whether every value within the
// error bound rounds to the same result.
struct ExpAttempt {
    Extended result;
    bool certain = false;
};

ExpAttempt ExpWithPrecision(const Unpacked& x, int fractionLimbs) {
    const Approximation& ln2 = Ln2Approximation(fractionLimbs);
    const Fixed magnitude = Fixed::FromScaled(fractionLimbs, x.significand, x.exponent);
    // k = floor(x / ln 2), so that r = x - k ln 2 lies in [0, ln 2) and every
    // term of the series is positive: for x >= 0, k = q = floor(|x| / ln 2)
    // and r = |x| - q ln 2; for x < 0, k = -q with q = ceil(|x| / ln 2) and
    // r = q ln 2 - |x|. An estimate from the top 32 fraction bits is at most
    // one off; exact comparisons settle q.
    const std::size_t integerLimb = static_cast<std::size_t>(fractionLimbs);
    const auto top32 = [integerLimb](const Fixed& value) {
        constexpr int Bits32 = 32;
        return (value[integerLimb] << Bits32) | (value[integerLimb - 1] >> Bits32);
    };
    Limb q = top32(magnitude) / top32(ln2.value);
    while (q > 0 && ln2.value * q > magnitude) --q;
    while (ln2.value * (q + 1) <= magnitude) ++q;
    if (x.negative && ln2.value * q < magnitude) ++q;
    Fixed r = x.negative ? ln2.value * q : magnitude;
    r -= x.negative ? magnitude : ln2.value * q;
    const int k = x.negative ? -static_cast<int>(q) : static_cast<int>(q);

    // e^r = sum of r^n / n!, until the terms vanish.
    Fixed sum = Fixed::Integer(fractionLimbs, 1);
    Fixed term = sum;
    Limb terms = 0;
    for (Limb n = 1; !term.IsZero(); ++n, ++terms) {
        term = term * r / n;
        sum += term;
    }
    // The error bound, in units: r is off by the cut of |x| (one unit) and q
    // times the error of ln 2, which e^r < 2.01 turns into three times as
    // much; each term is off by at most three units (two cuts of its own and
    // less than 0.7 of its predecessor's error), the tail left out by eight.
    const Limb rError = 1 + q * ln2.error;
    const Limb error = 3 * rError + 3 * terms + 8;
    const Extended low = sum.Offset(error, true).Rounded(k);
    const Extended high = sum.Offset(error, false).Rounded(k);
    const bool certain =
        low.Significand() == high.Significand() && low.SignAndExponent() == high.SignAndExponent();
    return {sum.Rounded(k), certain};
}

}  // namespace

Extended Exp(Extended exponent) {
    if (Unsupported(exponent)) return DefaultNaN;
    if (exponent.IsNaN()) return Quieted(exponent);
    if (exponent.IsInfinite()) return exponent.IsNegative() ? Zero(false) : exponent;
    if (exponent.IsZero()) return Extended(1);
    const Unpacked x = Normalized(Unpack(exponent));
    const int topBit = x.exponent + SignificandBits - 1;  // 2^topBit <= |x| < 2^(topBit+1)
    if (topBit >= HugeExponentLimit) return x.negative ? Zero(false) : Infinity(false);
    if (topBit < TinyExponentLimit) return Extended(1);

    // e^x is never a halfway point between two extended values (it is
    // transcendental for every x != 0), so a precise enough approximation
    // always decides the rounding: more bits until it does. Nearly every
    // argument is settled by the table route's 128; one lying within 2^-120
    // or so of a halfway point (tiny x, where the x^2/2 beyond x decides)
    // needs more, from the series.
    if (const std::optional<Extended> result = detail::ExpByTable(exponent)) return *result;
    ExpAttempt attempt;
    for (int limbs = FirstFractionLimbs; limbs <= LastFractionLimbs && !attempt.certain; limbs *= 2)
        attempt = ExpWithPrecision(x, limbs);
    return attempt.result;
}

}  // namespace radon
