#include "arithmetic/extended.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "arithmetic/errors.h"
#include "arithmetic/extended_internal.h"
#include "arithmetic/wide_integer.h"

namespace radon {

namespace {

using detail::DefaultNaN;
using detail::EncodingOffset;
using detail::HalfBits;
using detail::Infinity;
using detail::LeadingZeros;
using detail::MaxBiasedExponent;
using detail::Normalized;
using detail::PropagateNaN;
using detail::Quieted;
using detail::RoundPack;
using detail::SignField;
using detail::SignificandBits;
using detail::Unpack;
using detail::Unpacked;
using detail::Unsupported;
using detail::Wide;
using detail::WideBits;
using detail::Zero;

Extended Pack(const Unpacked& value) {
    return RoundPack(value.negative, value.significand, value.exponent, false);
}

// value >> shift, with every bit shifted out folded into the lowest bit
// ("jamming"), so that rounding later still sees that something was there.
Wide ShiftRightJamming(Wide value, int shift) {
    if (shift <= 0) return value;
    if (shift >= WideBits) return value != 0 ? 1 : 0;
    const bool lost = (value & ((Wide{1} << shift) - 1)) != 0;
    return (value >> shift) | (lost ? 1 : 0);
}

// The rounded quotient of two normalized significands (top bits set):
// x * 2^128 / y by long division in 64-bit steps, q0 * 2^128 + q1 * 2^64 +
// q2 with q0 = 0 or 1 (x < 2y), and the last remainder as sticky. Each step
// divides by the 64-bit divisor with a quotient that fits 64 bits.
Extended Quotient(bool negative, const Unpacked& x, const Unpacked& y) {
    const std::uint64_t wholes = x.significand >= y.significand ? 1 : 0;
    std::uint64_t remainder = x.significand - (wholes != 0 ? y.significand : 0);
    const std::uint64_t first = detail::DivideWide(remainder, 0, y.significand, remainder);
    const std::uint64_t second = detail::DivideWide(remainder, 0, y.significand, remainder);
    // 129 or 128 quotient bits: keep the top 128, the rest as sticky.
    const Wide high = (Wide{wholes} << HalfBits) | first;
    const Wide quotient = (high << (HalfBits - 1)) | (second >> 1);
    const bool sticky = (second & 1) != 0 || remainder != 0;
    return RoundPack(negative, quotient, x.exponent - y.exponent - (WideBits - 1), sticky);
}

// Magnitude-ordered key of a finite value, for comparisons.
std::pair<int, std::uint64_t> MagnitudeKey(Extended value) {
    if (value.Significand() == 0) return {-1'000'000, 0};
    const Unpacked normal = Normalized(Unpack(value));
    return {normal.exponent, normal.significand};
}

// The sum of two finite non-zero values, rounded once.
Extended SumOfNonZero(Unpacked x, Unpacked y) {
    // Both significands moved up by 62 bits, so that an exact sum or a
    // difference of nearby values needs no rounding before the last one.
    constexpr int Headroom = 62;
    Wide larger = Wide{x.significand} << Headroom;
    Wide smaller = Wide{y.significand} << Headroom;
    if (x.exponent < y.exponent) {
        std::swap(x, y);
        std::swap(larger, smaller);
    }
    smaller = ShiftRightJamming(smaller, x.exponent - y.exponent);
    const int exponent = x.exponent - Headroom;
    if (x.negative == y.negative) return RoundPack(x.negative, larger + smaller, exponent, false);
    if (larger == smaller) return Zero(false);  // an exact zero is +0 when rounding to nearest
    if (larger > smaller) return RoundPack(x.negative, larger - smaller, exponent, false);
    return RoundPack(y.negative, smaller - larger, exponent, false);
}

}  // namespace

Extended Extended::FromZeroSubnormalOrSpecial(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr std::uint64_t FractionMask = DoubleIntegerBit - 1;
    constexpr int DoubleEncodingOffset = 1023 + DoubleFractionBits;
    const bool negative = (bits >> DoubleSignShift) != 0;
    const int exponentField = static_cast<int>((bits >> DoubleFractionBits) & DoubleExponentField);
    const std::uint64_t fraction = bits & FractionMask;
    if (exponentField == DoubleExponentField) {
        // Infinities stay infinite; a NaN keeps its payload, made quiet.
        std::uint64_t significand = IntegerBit | (fraction << SignificandShift);
        if (fraction != 0) significand |= QuietBit;
        return FromBits(significand,
                        static_cast<std::uint16_t>(SignField(negative) | MaxBiasedExponent));
    }
    // Zero, or a subnormal double, which is a normal extended value. (The
    // constructor moves normal doubles itself.)
    return RoundPack(negative, fraction, 1 - DoubleEncodingOffset, false);
}

Extended operator+(Extended augend, Extended addend) {
    if (Extended sum; detail::SumOfNormals(augend, addend, sum)) return sum;
    if (Unsupported(augend) || Unsupported(addend)) return DefaultNaN;
    if (augend.IsNaN() || addend.IsNaN()) return PropagateNaN(augend, addend);
    if (augend.IsInfinite() || addend.IsInfinite()) {
        if (augend.IsInfinite() && addend.IsInfinite() &&
            augend.IsNegative() != addend.IsNegative()) {
            return DefaultNaN;  // inf - inf
        }
        return augend.IsInfinite() ? augend : addend;
    }
    const Unpacked x = Unpack(augend);
    const Unpacked y = Unpack(addend);
    if (x.significand == 0 && y.significand == 0) return Zero(x.negative && y.negative);
    if (x.significand == 0) return Pack(y);
    if (y.significand == 0) return Pack(x);
    return SumOfNonZero(x, y);
}

Extended operator-(Extended minuend, Extended subtrahend) {
    // A NaN subtrahend comes back as it is, not negated.
    if (!Unsupported(minuend) && !Unsupported(subtrahend) &&
        (minuend.IsNaN() || subtrahend.IsNaN())) {
        return PropagateNaN(minuend, subtrahend);
    }
    return minuend + -subtrahend;
}

Extended operator*(Extended multiplicand, Extended multiplier) {
    if (Extended product; detail::ProductOfNormals(multiplicand, multiplier, product)) {
        return product;
    }
    if (Unsupported(multiplicand) || Unsupported(multiplier)) return DefaultNaN;
    if (multiplicand.IsNaN() || multiplier.IsNaN()) return PropagateNaN(multiplicand, multiplier);
    const bool negative = multiplicand.IsNegative() != multiplier.IsNegative();
    if (multiplicand.IsInfinite() || multiplier.IsInfinite()) {
        if (multiplicand.IsZero() || multiplier.IsZero()) return DefaultNaN;  // 0 * inf
        return Infinity(negative);
    }
    const Unpacked x = Unpack(multiplicand);
    const Unpacked y = Unpack(multiplier);
    if (x.significand == 0 || y.significand == 0) return Zero(negative);
    return RoundPack(negative, Wide{x.significand} * y.significand, x.exponent + y.exponent, false);
}

Extended operator/(Extended dividend, Extended divisor) {
    if (Extended quotient; detail::QuotientOfNormals(dividend, divisor, quotient)) return quotient;
    if (Unsupported(dividend) || Unsupported(divisor)) return DefaultNaN;
    if (dividend.IsNaN() || divisor.IsNaN()) return PropagateNaN(dividend, divisor);
    const bool negative = dividend.IsNegative() != divisor.IsNegative();
    if (dividend.IsInfinite()) return divisor.IsInfinite() ? DefaultNaN : Infinity(negative);
    if (divisor.IsInfinite()) return Zero(negative);
    if (divisor.IsZero()) return dividend.IsZero() ? DefaultNaN : Infinity(negative);
    if (dividend.IsZero()) return Zero(negative);

    return Quotient(negative, Normalized(Unpack(dividend)), Normalized(Unpack(divisor)));
}

namespace {

// The integer square root of a 128-bit value of 127 or 128 bits: root =
// floor(sqrt(value)), 64 bits, and the remainder value - root^2, which says
// whether anything lies below. The hardware's double square root only
// guesses the root (within about 2^12); one Newton step in integers brings
// it within one, and exact integer comparisons settle it, so the result is
// the same on every processor whatever its double square root gives.
struct IntegerRoot {
    Wide root = 0;
    Wide remainder = 0;
};

IntegerRoot IntegerSquareRoot(Wide value) {
    constexpr Wide MaxRoot = ~std::uint64_t{0};  // the root of any 128-bit value fits
    // The upper half of a value of 127 or 128 bits is enough for the guess
    // (a double holds 53 bits anyway), and converts in one step.
    const auto high = static_cast<std::uint64_t>(value >> HalfBits);
    const double guess = high >= (std::uint64_t{1} << 62)
                             ? std::sqrt(static_cast<double>(high)) * 0x1p32
                             : std::sqrt(static_cast<double>(value));
    Wide root = guess >= 0x1p64 ? MaxRoot : static_cast<Wide>(static_cast<std::uint64_t>(guess));
    if (root == 0) root = 1;
    // The Newton step's quotient by one 128-by-64-bit division where it fits
    // 64 bits (the upper half below the divisor), else by the wide one.
    if (high < root) {
        std::uint64_t remainder = 0;
        const std::uint64_t quotient = detail::DivideWide(
            high, static_cast<std::uint64_t>(value), static_cast<std::uint64_t>(root), remainder);
        root = (root + quotient) / 2;
    } else {
        root = (root + value / root) / 2;
    }
    if (root > MaxRoot) root = MaxRoot;
    while (root * root > value) --root;
    while (root < MaxRoot && (root + 1) * (root + 1) <= value) ++root;
    return {root, value - root * root};
}

}  // namespace

Extended Sqrt(Extended radicand) {
    if (Unsupported(radicand)) return DefaultNaN;
    if (radicand.IsNaN()) return Quieted(radicand);
    if (radicand.IsZero()) return radicand;  // -0 keeps its sign
    if (radicand.IsNegative()) return DefaultNaN;
    if (radicand.IsInfinite()) return radicand;

    // radicand = m * 2^e with m's top bit at 63. Moved up by 64 or 63 bits,
    // whichever leaves an even power of two, m has 128 or 127 bits and its
    // integer square root exactly 64: the significand before rounding.
    const Unpacked x = Normalized(Unpack(radicand));
    const int shift = (x.exponent - HalfBits) % 2 == 0 ? HalfBits : HalfBits - 1;
    const auto [root, remainder] = IntegerSquareRoot(Wide{x.significand} << shift);
    // sqrt = root + f with 0 <= f < 1. f is never exactly 1/2 (that would make
    // the radicand root^2 + root + 1/4, not an integer), so f > 1/2 exactly
    // when remainder > root, and the rounding needs only that bit and whether
    // f is zero. The result is always normal: no second rounding.
    const Wide halfBit = remainder > root ? 1 : 0;
    return RoundPack(false, (root << 1) | halfBit, (x.exponent - shift) / 2 - 1, remainder != 0);
}

std::partial_ordering detail::CompareOtherwise(Extended left, Extended right) {
    if (left.IsNaN() || right.IsNaN() || Unsupported(left) || Unsupported(right)) {
        return std::partial_ordering::unordered;
    }
    const bool leftZero = left.Significand() == 0;
    const bool rightZero = right.Significand() == 0;
    if (leftZero && rightZero) return std::partial_ordering::equivalent;
    if (left.IsNegative() != right.IsNegative() || leftZero || rightZero) {
        // Different signs, or one zero: the sign of the non-zero one decides.
        const int leftSign = leftZero ? 0 : (left.IsNegative() ? -1 : 1);
        const int rightSign = rightZero ? 0 : (right.IsNegative() ? -1 : 1);
        return leftSign <=> rightSign;
    }
    const auto key = [](Extended value) {
        if (value.IsInfinite()) return std::pair<int, std::uint64_t>{1'000'000, 0};
        return MagnitudeKey(value);
    };
    const auto [leftExponent, leftSignificand] = key(left);
    const auto [rightExponent, rightSignificand] = key(right);
    const std::partial_ordering magnitude = leftExponent != rightExponent
                                                ? leftExponent <=> rightExponent
                                                : leftSignificand <=> rightSignificand;
    if (!left.IsNegative()) return magnitude;
    // Both negative: the larger magnitude is the smaller value.
    if (magnitude == std::partial_ordering::less) return std::partial_ordering::greater;
    if (magnitude == std::partial_ordering::greater) return std::partial_ordering::less;
    return magnitude;
}

double Extended::ToDoubleOtherwise() const {
    constexpr std::uint64_t DoubleExponentMask = 0x7FF;
    constexpr std::uint64_t DoubleQuietBit = std::uint64_t{1} << (DoubleFractionBits - 1);
    // A normal double is m * 2^(E - 1075) with m of 53 bits.
    constexpr int DoubleEncodingOffset = 1023 + DoubleFractionBits;
    const std::uint64_t sign = IsNegative() ? std::uint64_t{1} << 63 : 0;
    std::uint64_t bits = 0;
    if (Unsupported(*this)) {
        bits =
            (std::uint64_t{1} << 63) | (DoubleExponentMask << DoubleFractionBits) | DoubleQuietBit;
    } else if (IsNaN()) {
        // The payload's upper bits, made quiet.
        bits = sign | (DoubleExponentMask << DoubleFractionBits) | DoubleQuietBit |
               ((significand_ << 1) >> (SignificandBits - DoubleFractionBits));
    } else if (IsInfinite()) {
        bits = sign | (DoubleExponentMask << DoubleFractionBits);
    } else if (significand_ == 0) {
        bits = sign;
    } else {
        const Unpacked value = Normalized(Unpack(*this));
        // The 53 bits below the top one of the significand are the double's.
        int biased =
            value.exponent + (SignificandBits - 1 - DoubleFractionBits) + DoubleEncodingOffset;
        int shift = SignificandBits - 1 - DoubleFractionBits;  // 11
        if (biased <= 0) {
            shift += 1 - biased;
            biased = 0;
        }
        std::uint64_t mantissa = 0;
        bool half = false;
        bool beyondHalf = false;
        if (shift < SignificandBits) {
            mantissa = value.significand >> shift;
            const std::uint64_t rest = value.significand << (SignificandBits - shift);
            half = (rest >> 63) != 0;
            beyondHalf = (rest << 1) != 0;
        } else if (shift == SignificandBits) {
            half = true;  // the top bit is set
            beyondHalf = (value.significand << 1) != 0;
        }
        if (half && (beyondHalf || (mantissa & 1) != 0)) {
            ++mantissa;
            if (mantissa == std::uint64_t{1} << (DoubleFractionBits + 1)) {
                mantissa >>= 1;
                ++biased;
            }
        }
        if (biased >= static_cast<int>(DoubleExponentMask)) {
            bits = sign | (DoubleExponentMask << DoubleFractionBits);
        } else if (biased == 0) {
            bits = sign | mantissa;  // a carry into bit 52 makes it the smallest normal
        } else {
            bits =
                sign | ((static_cast<std::uint64_t>(biased - 1) << DoubleFractionBits) + mantissa);
        }
    }
    double result = 0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

namespace {

// The classification all checked operations share.
Extended Classify(Extended result, bool operandsFinite, bool anyOperandNaN) {
    if (result.IsNaN() && !anyOperandNaN) throw EInvalidOp();
    if (result.IsInfinite() && operandsFinite) throw EOverflow();
    return result;
}

}  // namespace

namespace detail {

// The fast paths in extended.h have taken normal operands with normal
// results; here every other case: the general operation, then its class.
Extended CheckedAddOtherwise(Extended augend, Extended addend) {
    return Classify(augend + addend, augend.IsFinite() && addend.IsFinite(),
                    augend.IsNaN() || addend.IsNaN());
}

Extended CheckedMultiplyOtherwise(Extended multiplicand, Extended multiplier) {
    return Classify(multiplicand * multiplier, multiplicand.IsFinite() && multiplier.IsFinite(),
                    multiplicand.IsNaN() || multiplier.IsNaN());
}

Extended CheckedDivideOtherwise(Extended dividend, Extended divisor) {
    // Only a finite non-zero dividend divides by zero; 0/0 is invalid and an
    // infinite dividend stays infinite without a report, as in IEEE 754.
    if (divisor.IsZero() && dividend.IsFinite() && !dividend.IsZero() && !Unsupported(dividend)) {
        throw EZeroDivide();
    }
    return Classify(dividend / divisor, dividend.IsFinite() && divisor.IsFinite(),
                    dividend.IsNaN() || divisor.IsNaN());
}

}  // namespace detail

Extended CheckedSqrt(Extended radicand) {
    return Classify(Sqrt(radicand), radicand.IsFinite(), radicand.IsNaN());
}

Extended CheckedExp(Extended exponent) {
    return Classify(Exp(exponent), exponent.IsFinite(), exponent.IsNaN());
}

}  // namespace radon
