#include "sheets/plausibility.h"

#include <cmath>

#include "arithmetic/number_text.h"
#include "calculation/constants.h"

namespace radon {

namespace {

constexpr int LongestDecayHalfLives = 5;
constexpr int SecondsPerDay = 86400;
constexpr int DaysPrecision = 7;
constexpr int DaysDecimals = 1;

// The bounds of a configuration file's values: a cubic metre of water or
// air, a correction of a thousand; and the least that OPEN shows as other
// than zero.
constexpr double LargestConfigurationMillilitres = 1e6;
constexpr double LargestConfigurationCorrection = 1e3;
constexpr double SmallestShownMillilitres = 0.5;
constexpr double SmallestShownCorrection = 0.005;

Extended LongestDecay() { return CheckedMultiply(HalfLifeSeconds, LongestDecayHalfLives); }

}  // namespace

bool IsPlausibleWaterVolume(double millilitres) {
    return std::isfinite(millilitres) && millilitres > 0;
}

bool IsPlausibleAirVolume(double millilitres) {
    return std::isfinite(millilitres) && millilitres >= 0;
}

bool IsPlausibleCorrection(double correction) {
    return std::isfinite(correction) && correction > 0;
}

bool IsPlausibleWaterTemperature(double celsius) {
    return celsius >= LowestWaterTemperature && celsius <= HighestWaterTemperature;
}

std::int64_t LongestDecaySeconds() {
    // The product lies within a rounding step of a whole second; the double
    // nearest it is that second exactly. Worked out once: every row asks.
    static const auto Seconds = static_cast<std::int64_t>(RoundToDouble(LongestDecay()));
    return Seconds;
}

std::string LongestDecayDaysText() {
    return NumberToText(RoundToDouble(CheckedDivide(LongestDecay(), SecondsPerDay)), DaysPrecision,
                        DaysDecimals, ',');
}

bool IsPlausibleConfiguration(const TConfigurationRecord& record) {
    // OPEN shows the volumes in whole millilitres and the correction to two
    // decimals: a file must show a water sample there, and any other 280
    // bytes (text, a sheet named by mistake) give magnitudes far outside.
    return IsPlausibleWaterVolume(record.WaterVolume) && IsPlausibleAirVolume(record.AirVolume) &&
           IsPlausibleCorrection(record.Correction) &&
           record.WaterVolume >= SmallestShownMillilitres &&
           record.WaterVolume <= LargestConfigurationMillilitres &&
           record.AirVolume <= LargestConfigurationMillilitres &&
           record.Correction >= SmallestShownCorrection &&
           record.Correction <= LargestConfigurationCorrection;
}

}  // namespace radon
