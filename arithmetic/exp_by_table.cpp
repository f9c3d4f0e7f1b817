// e^x by the table route, the fast way to a correctly rounded e^x that
// elementary_functions.cpp tries first.
#include <array>
#include <cstdint>
#include <optional>

#include "arithmetic/exp_table.h"
#include "arithmetic/extended.h"
#include "arithmetic/extended_internal.h"
#include "arithmetic/wide_integer.h"

namespace radon {

namespace {

using detail::EncodingOffset;
using detail::HalfBits;
using detail::LeadingZeros;
using detail::PackRounded;
using detail::RoundPack;
using detail::RoundsToNormal;
using detail::SignedWide;
using detail::Unpack;
using detail::Unpacked;
using detail::Wide;

// ---------------------------------------------------------------------------
// The table route: e^x in one pass of 128-bit fixed point, a unit ("u" below)
// being 2^-127, nothing allocated: at Quick precision first, then, for the
// one argument in 4096 that leaves its rounding open, at Full. Nearly every
// argument ends here; the series above only takes the few whose rounding
// this route cannot make certain.
//
//   x = n ln2/64 + r, n = 64k + j (0 <= j < 64), |r| <= ln2/128 (a little more
//   when n is one off the nearest multiple; checked below)
//   e^x = 2^k * 2^(j/64) * e^r, 2^(j/64) from the table (exp_table.h) and e^r
//   from its Taylor series to r^12/12!
//
// The error bound, as the value V = 2^(j/64) e^r in units u (V < 2^128 since
// 2^(63/64) e^(ln2/128) < 1.99):
//   (a) r: exact but for one cut of |x| (when |x| < 2^-64, where n = 0) or of
//       n times the step's last 64 bits (n >= 1), under 1u, and the step's
//       own cut below 2^-64 u times n < 2^21; so |r~ - r| < 1.01u, and
//       e^r~ differs from e^r by under 1.02u;
//   (b) the series left off after r^12/12!: with |r| < 0.005416,
//       |r|^13/13! * 1.001 < 0.09u;
//   (c) the coefficients 1/i! rounded to the nearest unit (1/0! and 1/1! exact):
//       0.5u times r^i for i >= 2, under 0.001u together;
//   (d) Horner's eight cut products in 128 bits, each under 1u and each
//       scaled by a further factor |r| on its way to the sum: under 1.006u;
//       the tail 1/8! + ... + r^4/12! before them, in 64 bits with a unit of
//       2^-78 = 2^49u, is within 1.52 of those units (four cuts, five
//       coefficients rounded, |r| cut to 2^-71) and then scaled by r^8 <
//       2^-60: under 0.001u;
//   so the series' value p is within 2.2u of e^r (and p < 1.006 * 2^127);
//   (e) the table entry: within 0.5u, which p turns into 0.51u;
//   (f) the product's cut: under 1u;
//   V's error: 2 * 2.2u (the entry below 2 times p's) + 0.51u + 1u < 6u.
// ExpTableError counts 16u, well above that: it only makes the route give up
// a little more often (about one argument in 2^58).
//
// Quick precision takes the tail from r^2/2! on in 64 bits, with a unit of
// 2^-64 = 2^63u: within 1.52 of those units (ten cuts, eleven coefficients
// rounded, |r| cut to 2^-71), scaled by r^2 < 2^-15.06, under 2^48.55u; two
// cut products in 128 bits remain. V is then within 2 * (2.2u + 2^48.55u) +
// 1.51u < 2^49.55u of its value, and ExpQuickError counts 2^51u: one argument
// in about 4096 (2^52 of the 2^64 units between two extended values) is left
// to Full precision, which costs six more wide products.
// ---------------------------------------------------------------------------

using detail::ExpFractionBits;
using detail::ExpInverseStep;
using detail::ExpInverseStepBits;
using detail::ExpStepHigh;
using detail::ExpStepLow;
using detail::ExpTableBits;
using detail::PowersOfTwo64th;

constexpr Wide ExpTableError = 16;
constexpr Wide ExpQuickError = Wide{1} << 51;
constexpr int SeriesDegree = 12;
constexpr Wide FixedOne = Wide{1} << ExpFractionBits;
// |r| may exceed ln2/128 by a hair when the estimate of n is one off the
// nearest multiple on a tie; beyond this something is wrong, and the series
// decides instead.
constexpr Wide ReducedLimit = (ExpStepHigh >> 1) + (ExpStepHigh >> 20);

// 1/i! in units of 2^-127, rounded to the nearest unit.
constexpr std::array<Wide, SeriesDegree + 1> SeriesCoefficients = [] {
    std::array<Wide, SeriesDegree + 1> coefficients{};
    Wide factorial = 1;
    for (int i = 0; i <= SeriesDegree; ++i) {
        if (i > 1) factorial *= static_cast<unsigned>(i);
        coefficients[static_cast<std::size_t>(i)] = (FixedOne + factorial / 2) / factorial;
    }
    return coefficients;
}();

// The series' tail from r^s/s! on (s = 8 at Full precision, 2 at Quick) is
// below 2^-60 (2^-16) of e^r: its Horner steps run in 64-bit fixed point,
// the coefficients in units of 2^-78 (2^-64; 1/s! fits 64 bits), |r| in units
// of 2^-71 (below 2^63.5), each step one 64-bit product instead of four.
constexpr int TailArgumentBits = 71;
struct SeriesTail {
    std::size_t start = 0;
    int fractionBits = 0;
    std::array<std::uint64_t, SeriesDegree + 1> coefficients{};
};
constexpr SeriesTail MakeTail(std::size_t start, int fractionBits) {
    SeriesTail tail{start, fractionBits, {}};
    const Wide one = Wide{1} << fractionBits;
    Wide factorial = 1;
    for (int i = 0; i <= SeriesDegree; ++i) {
        if (i > 1) factorial *= static_cast<unsigned>(i);
        if (i >= static_cast<int>(start)) {
            tail.coefficients[static_cast<std::size_t>(i)] =
                static_cast<std::uint64_t>((one + factorial / 2) / factorial);
        }
    }
    return tail;
}

// floor(a * b / 2^127), for a product below 2^255: the 256-bit product from
// four 64-bit ones, then cut.
Wide MultiplyFixed(Wide a, Wide b) {
    const auto aHigh = static_cast<std::uint64_t>(a >> HalfBits);
    const auto aLow = static_cast<std::uint64_t>(a);
    const auto bHigh = static_cast<std::uint64_t>(b >> HalfBits);
    const auto bLow = static_cast<std::uint64_t>(b);
    const Wide low = Wide{aLow} * bLow;
    const Wide middle1 = Wide{aHigh} * bLow;
    const Wide middle2 = Wide{aLow} * bHigh;
    const Wide high = Wide{aHigh} * bHigh;
    // Bits 64 to 191 of the product, then its upper half.
    const Wide middle = (low >> HalfBits) + static_cast<std::uint64_t>(middle1) +
                        static_cast<std::uint64_t>(middle2);
    const Wide upper = high + (middle1 >> HalfBits) + (middle2 >> HalfBits) + (middle >> HalfBits);
    constexpr int TopOfMiddle = HalfBits - 1;
    return (upper << 1) | (static_cast<std::uint64_t>(middle) >> TopOfMiddle);
}

}  // namespace

namespace detail {

namespace {

// The route at one precision, its tail's steps fixed at compile time.
template <std::size_t TailStart, int TailFractionBits>
std::optional<ExpTableValue> ApproximationWith(Extended exponent) {
    static constexpr SeriesTail Tail = MakeTail(TailStart, TailFractionBits);
    // e^0 is 1 exactly. Exp answers infinities, NaNs and the arguments
    // beyond 2^14 itself; for them the shifts below would leave the 128 bits.
    if (exponent.IsZero()) return ExpTableValue{FixedOne, -ExpFractionBits};
    if (!exponent.IsFinite()) return std::nullopt;
    const Unpacked x = Normalized(Unpack(exponent));
    // n, the multiple of ln2/64 nearest |x| (or one off it), from 64 bits of
    // 64/ln 2: |x| * 64/ln2 = significand * ExpInverseStep * 2^-shift.
    const int shift = ExpInverseStepBits - x.exponent;
    std::uint64_t n = 0;
    if (shift < detail::WideBits) {                                 // else |x| < 2^-8 and n = 0
        const Wide product = Wide{x.significand} * ExpInverseStep;  // below 2^127
        n = static_cast<std::uint64_t>((product + (Wide{1} << (shift - 1))) >> shift);
    }
    // r' = |x| - n ln2/64 in units, worked out modulo 2^128: both terms may
    // reach 2^141, their difference is small, so the wrapped difference read
    // as a signed number is r' itself.
    const int position = x.exponent + ExpFractionBits;  // from -6 to 77 where Exp calls
    if (position >= detail::WideBits) return std::nullopt;
    const Wide scaled = position >= 0                  ? Wide{x.significand} << position
                        : -position < detail::WideBits ? Wide{x.significand} >> -position
                                                       : 0;
    const Wide step = Wide{n} * ExpStepHigh + ((Wide{n} * ExpStepLow) >> HalfBits);
    const auto reduced = static_cast<SignedWide>(scaled - step);
    const Wide magnitude = reduced < 0 ? -static_cast<Wide>(reduced) : static_cast<Wide>(reduced);
    if (magnitude > ReducedLimit) return std::nullopt;
    // r = r' with x's sign; e^x = 2^k 2^(j/64) e^r for x's own multiple.
    const bool negativeR = x.negative != (reduced < 0);
    const int multiple = x.negative ? -static_cast<int>(n) : static_cast<int>(n);
    const int k = multiple >> ExpTableBits;  // floor, also below zero
    const auto j = static_cast<std::size_t>(multiple & ((1 << ExpTableBits) - 1));

    // e^r by Horner's rule, the tail in 64 bits first; for r < 0 every
    // partial sum stays positive (|r| times the next one is far below the
    // coefficient).
    const auto tailArgument =
        static_cast<std::uint64_t>(magnitude >> (ExpFractionBits - TailArgumentBits));
    std::uint64_t tail = Tail.coefficients[SeriesDegree];
    for (std::size_t i = SeriesDegree; i-- > Tail.start;) {
        const auto product =
            static_cast<std::uint64_t>((Wide{tailArgument} * tail) >> TailArgumentBits);
        const std::uint64_t coefficient = Tail.coefficients[i];
        tail = negativeR ? coefficient - product : coefficient + product;
    }
    Wide series = Wide{tail} << (ExpFractionBits - Tail.fractionBits);
    for (std::size_t i = Tail.start; i-- > 0;) {
        const Wide product = MultiplyFixed(magnitude, series);
        series = negativeR ? SeriesCoefficients[i] - product : SeriesCoefficients[i] + product;
    }
    return ExpTableValue{MultiplyFixed(PowersOfTwo64th[j], series), k - ExpFractionBits};
}

// Full precision: the tail from r^8/8! on, in units of 2^-78; Quick: from
// r^2/2! on, in units of 2^-64.
constexpr std::size_t FullTailStart = 8;
constexpr int FullTailBits = 78;
constexpr std::size_t QuickTailStart = 2;
constexpr int QuickTailBits = 64;

// The correctly rounded e^x from the route's value when every value within
// `bound` of it rounds alike; nothing otherwise.
std::optional<Extended> Decided(const ExpTableValue& approximation, Wide bound) {
    const auto [value, scale] = approximation;
    // For a normal result that asks only whether a halfway point between two
    // extended values lies within the bound (moved up with the value), in
    // the bits below the significand: a value at a halfway point itself is
    // left to the next step as well. (A carry into the next power of two
    // rounds alike either way.)
    const int shift = LeadingZeros(value);
    const Wide normalized = value << shift;
    const int biased = scale - shift + HalfBits + EncodingOffset;
    if (RoundsToNormal(biased)) {
        constexpr std::uint64_t Half = std::uint64_t{1} << (HalfBits - 1);
        const auto high = static_cast<std::uint64_t>(normalized >> HalfBits);
        const auto low = static_cast<std::uint64_t>(normalized);
        const std::uint64_t distance = low >= Half ? low - Half : Half - low;
        if (distance <= static_cast<std::uint64_t>(bound << shift)) return std::nullopt;
        return PackRounded(0, high, low > Half, biased);
    }
    // Subnormal or beyond the range: rounding is monotonic, so the two ends
    // of the bound suffice.
    const Extended low = RoundPack(false, value - bound, scale, false);
    const Extended high = RoundPack(false, value + bound, scale, false);
    if (low.Significand() != high.Significand() || low.SignAndExponent() != high.SignAndExponent())
        return std::nullopt;
    return low;
}

}  // namespace

std::optional<ExpTableValue> ExpTableApproximation(Extended exponent, ExpTablePrecision precision) {
    return precision == ExpTablePrecision::Full
               ? ApproximationWith<FullTailStart, FullTailBits>(exponent)
               : ApproximationWith<QuickTailStart, QuickTailBits>(exponent);
}

std::optional<Extended> ExpByTable(Extended exponent) {
    const std::optional<ExpTableValue> quick =
        ApproximationWith<QuickTailStart, QuickTailBits>(exponent);
    if (!quick) return std::nullopt;
    if (const std::optional<Extended> result = Decided(*quick, ExpQuickError)) return result;
    const std::optional<ExpTableValue> full =
        ApproximationWith<FullTailStart, FullTailBits>(exponent);
    if (!full) return std::nullopt;
    return Decided(*full, ExpTableError);
}

}  // namespace detail

}  // namespace radon
