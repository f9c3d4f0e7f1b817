// The calculation's constants, each the extended value nearest its exact
// value (ties to even), as its 80-bit image: exact, and known at compile
// time. Written by tools/extended_constants.py, which works the images out
// with exact fractions: change a value there and run it, never here.
#pragma once

#include <string_view>

#include "arithmetic/extended.h"

namespace radon {

// The temperature scale of the distribution coefficient, in °C.
inline constexpr Extended TemperatureScale = Extended::FromBits(0xA000000000000000ULL, 0x4003);
inline constexpr std::string_view TemperatureScaleDecimal = "20";
// The distribution coefficient's amplitude: k = 0.425 * e^(-T/20) + 0.1.
inline constexpr Extended CoefficientAmplitude = Extended::FromBits(0xD99999999999999AULL, 0x3FFD);
inline constexpr std::string_view CoefficientAmplitudeDecimal = "0.425";
// The distribution coefficient's floor, the 0.1 in k.
inline constexpr Extended CoefficientFloor = Extended::FromBits(0xCCCCCCCCCCCCCCCDULL, 0x3FFB);
inline constexpr std::string_view CoefficientFloorDecimal = "0.1";
// Bq/m³ per Bq/L.
inline constexpr Extended LitresPerCubicMetre = Extended::FromBits(0xFA00000000000000ULL, 0x4008);
inline constexpr std::string_view LitresPerCubicMetreDecimal = "1000";
// The half-life of radon-222, 3.8235 d, in seconds.
inline constexpr Extended HalfLifeSeconds = Extended::FromBits(0xA14DCCCCCCCCCCCDULL, 0x4011);
inline constexpr std::string_view HalfLifeSecondsDecimal = "330350.4";
// Bq per pCi, exactly: 1 pCi = 0.037 Bq.
inline constexpr Extended BecquerelsPerPicocurie =
    Extended::FromBits(0x978D4FDF3B645A1DULL, 0x3FFA);
inline constexpr std::string_view BecquerelsPerPicocurieDecimal = "0.037";
// ln 2 = 0.69314718055994530941723212145817656807..., the natural logarithm of 2.
inline constexpr Extended Ln2 = Extended::FromBits(0xB17217F7D1CF79ACULL, 0x3FFE);
// 1 / sqrt(2 pi) = 0.39894228040143267793994605993438186847..., the normal density at 0.
inline constexpr Extended InverseSqrtTwoPi = Extended::FromBits(0xCC42299EA1B28468ULL, 0x3FFD);

// Each constant that is a decimal, by name and decimal: reading the decimal
// as a field text gives exactly the constant. The texts that state a
// constant (a report's model) take its ...Decimal from here as well.
struct DecimalConstant {
    std::string_view name;
    std::string_view decimal;
    Extended value;
};
inline constexpr DecimalConstant DecimalConstants[] = {
    {"TemperatureScale", TemperatureScaleDecimal, TemperatureScale},
    {"CoefficientAmplitude", CoefficientAmplitudeDecimal, CoefficientAmplitude},
    {"CoefficientFloor", CoefficientFloorDecimal, CoefficientFloor},
    {"LitresPerCubicMetre", LitresPerCubicMetreDecimal, LitresPerCubicMetre},
    {"HalfLifeSeconds", HalfLifeSecondsDecimal, HalfLifeSeconds},
    {"BecquerelsPerPicocurie", BecquerelsPerPicocurieDecimal, BecquerelsPerPicocurie},
};

// The half-life in days, as a report states it: HalfLifeSeconds / 86400.
inline constexpr std::string_view HalfLifeDaysDecimal = "3.8235";

}  // namespace radon
