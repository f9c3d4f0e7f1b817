#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace radon {

// The columns of a sample sheet the evaluation reads, found by these names
// in the header; how their values are checked; and how a carried cell is
// written to the results.

// The columns the evaluation reads, in the order of this table.
enum Column : std::size_t {
    SampleColumn,
    WaterVolumeColumn,
    AirVolumeColumn,
    CorrectionColumn,
    WaterTemperatureColumn,
    AirConcentrationColumn,
    ConfigurationColumn,
    SampledAtColumn,
    AnalysedAtColumn,
    DecisionThresholdColumn,
    DetectionLimitColumn,
    LocationColumn,
    UAirConcentrationColumn,
    UWaterVolumeColumn,
    UAirVolumeColumn,
    UWaterTemperatureColumn,
    UCorrectionColumn,
    ColumnCount
};
inline constexpr std::array<const char*, ColumnCount> ColumnNames = {
    "sample",
    "water_volume_ml",
    "air_volume_ml",
    "correction",
    "water_temperature_c",
    "displayed_concentration_bq_m3",
    "configuration",
    "sampled_at",
    "analysed_at",
    "decision_threshold_bq_m3",
    "detection_limit_bq_m3",
    "location",
    "u_displayed_concentration_bq_m3",
    "u_water_volume_ml",
    "u_air_volume_ml",
    "u_water_temperature_c",
    "u_correction",
};
inline constexpr std::size_t RequiredColumns = ConfigurationColumn;  // the first six
inline constexpr std::size_t FirstUncertaintyColumn = UAirConcentrationColumn;
// The reading's characteristic limits (ISO 11929), carried through the model
// when the sheet has either column.
inline constexpr Column LimitColumns[] = {DecisionThresholdColumn, DetectionLimitColumn};

// Why the value a cell of `column` reads as (`text` as written) is none a
// water sample can have, after the column's name in the row's message, or
// nothing (sheets/plausibility.h has the rules):
//   (WaterVolumeColumn, 0, "0") -> "'0' liegt nicht über 0"
std::optional<std::string> ImplausibleValue(Column column, double value, std::string_view text);

// A carried cell as the results write it. A spreadsheet runs a cell that
// starts with =, +, -, @, a tab or a CR as a formula when it opens the
// results, which are the file passed on; a leading "'" makes it text. A
// number (by the sheet's separator, after trimming) stays as it is: a
// negative reading is data.
//   ("=1+1", '.') -> "'=1+1"     ("-5", '.') -> "-5"     ("Süd", '.') -> "Süd"
std::string Defused(const std::string& cell, char decimalSeparator);
// Whether `cell`, trimmed, reads as a number by `decimalSeparator`.
bool ReadsAsNumber(std::string_view cell, char decimalSeparator);
// Whether Defused puts the "'" before `cell`: a formula's first byte, and
// then not a number. The first byte settles it for nearly every cell,
// inline, as the results pass every cell through here.
inline bool NeedsDefusing(std::string_view cell, char decimalSeparator) {
    if (cell.empty()) return false;
    switch (cell.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return !ReadsAsNumber(cell, decimalSeparator);
        default:
            return false;
    }
}

// A header name in lower case, for finding columns whatever their case.
std::string LowerAscii(std::string_view text);

}  // namespace radon
