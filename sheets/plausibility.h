#pragma once

#include <cstdint>
#include <string>

#include "configuration/configuration_record.h"

namespace radon {

// The values a water sample can have. In a batch nobody looks at each row,
// so a sheet row (or a configuration file it names) outside them fails
// rather than giving a confident number; the window, where the user sees
// every input, calculates whatever it is given.
//   water volume > 0 ml, air volume >= 0 ml, correction > 0 (all finite),
//   water temperature from -2 °C (sea water still liquid) to 100 °C,
//   the analysis at most five half-lives after the sampling: beyond that the
//   decay factor exceeds 32, 97 % of the radon is gone, ingrowth from the
//   water's radium-226 and the decay's leverage outweigh the reading, and a
//   slip in a date (a month typed wrong) is the likelier cause.
inline constexpr int LowestWaterTemperature = -2;
inline constexpr int HighestWaterTemperature = 100;

bool IsPlausibleWaterVolume(double millilitres);
bool IsPlausibleAirVolume(double millilitres);
bool IsPlausibleCorrection(double correction);
bool IsPlausibleWaterTemperature(double celsius);

// Five half-lives of radon-222, from HalfLifeSeconds: in whole seconds
// (1651752), and in days as a German text says it ("19,1").
std::int64_t LongestDecaySeconds();
std::string LongestDecayDaysText();

// Whether a record's volumes and correction are those of a water sample:
// any 280 bytes read as a record, and most are not one. Beyond the rules
// above, as OPEN shows them the water volume is at least 1 ml and the
// correction at least 0.01, and neither volume is above a cubic metre nor
// the correction above 1000.
bool IsPlausibleConfiguration(const TConfigurationRecord& record);

}  // namespace radon
