#include "calculation/extended.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

#include "calculation/errors.h"

namespace radon {

namespace {

// x87 control word: exception masks in bits 0-5, precision control in bits
// 8-9 (0b11 = 64-bit significand), rounding control in bits 10-11 (0 = nearest).
constexpr std::uint16_t X87ExceptionMasks = 0x003F;
constexpr std::uint16_t X87PrecisionMask = 0x0300;
constexpr std::uint16_t X87PrecisionExtended = 0x0300;
constexpr std::uint16_t X87RoundingMask = 0x0C00;

bool IsFinite(Extended value) { return std::isfinite(value); }

// The one classification all checked operations share.
Extended Classify(Extended result, bool operandsFinite, bool anyOperandNaN) {
    if (std::isnan(result) && !anyOperandNaN) throw EInvalidOp();
    if (std::isinf(result) && operandsFinite) throw EOverflow();
    return result;
}

}  // namespace

void SetFloatingPointModel() noexcept {
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    control = static_cast<std::uint16_t>((control & ~(X87PrecisionMask | X87RoundingMask)) |
                                         X87PrecisionExtended | X87ExceptionMasks);
    asm volatile("fldcw %0" : : "m"(control));
    // The SSE unit does the double arithmetic outside the calculation; keep it
    // rounding to nearest as well.
    std::fesetround(FE_TONEAREST);
}

Extended CheckedAdd(Extended augend, Extended addend) {
    return Classify(augend + addend, IsFinite(augend) && IsFinite(addend),
                    std::isnan(augend) || std::isnan(addend));
}

Extended CheckedMultiply(Extended multiplicand, Extended multiplier) {
    return Classify(multiplicand * multiplier, IsFinite(multiplicand) && IsFinite(multiplier),
                    std::isnan(multiplicand) || std::isnan(multiplier));
}

Extended CheckedDivide(Extended dividend, Extended divisor) {
    // Only a finite non-zero dividend divides by zero; 0/0 is invalid and an
    // infinite dividend stays infinite without a report, as in IEEE 754.
    if (divisor == 0 && IsFinite(dividend) && dividend != 0) throw EZeroDivide();
    return Classify(dividend / divisor, IsFinite(dividend) && IsFinite(divisor),
                    std::isnan(dividend) || std::isnan(divisor));
}

Extended CheckedExp(Extended exponent) {
    return Classify(std::exp(exponent), IsFinite(exponent), std::isnan(exponent));
}

}  // namespace radon
