/*
 * Builds the column table at compile time, has the compiler prove it consistent, and publishes it
 * as SheetColumns. A constexpr builder for each kind of reading but Configuration fills in what
 * that kind fixes and takes the rest as arguments, above all the member pointer that says where a
 * reading goes. The table holds no sheet data, so a single constant copy serves every row of a
 * sheet. The functions at the end stand apart from the table: they compare header names without
 * regard to case and keep carried cells from running as formulas.
 */
#include "sheets/sheet_columns.h"

#include "arithmetic/number_text.h"
#include "sheets/cell_text.h"
#include "sheets/messages.h"
#include "sheets/plausibility.h"

namespace radon {

namespace {

// The plausibility rules of sheets/plausibility.h, as the columns' checks.
constexpr Plausibility AboveZero(bool (*holds)(double)) { return {holds, NotAboveZeroMessage}; }
// Plausibility::message takes the cell's text alone, so the two bounds are bound here rather than
// passed by the caller.
std::string TemperatureMessage(std::string_view text) {
    return TemperatureOutOfRangeMessage(text, LowestWaterTemperature, HighestWaterTemperature);
}
// A limit below zero is no limit; NaN cannot come from a number text.
bool IsLimit(double value) { return !(value < 0); }
// A rule pairs its test with the message for a failed test, so the two must be changed together.
constexpr Plausibility WaterVolumeRule = AboveZero(IsPlausibleWaterVolume);
constexpr Plausibility AirVolumeRule = {IsPlausibleAirVolume, BelowZeroMessage};
constexpr Plausibility CorrectionRule = AboveZero(IsPlausibleCorrection);
constexpr Plausibility WaterTemperatureRule = {IsPlausibleWaterTemperature, TemperatureMessage};
// Zero passes, since IsLimit refuses only values below zero: 0 is accepted, -0.1 gets
// BelowZeroMessage.
constexpr Plausibility LimitRule = {IsLimit, BelowZeroMessage};
// A background below zero is a slip, as a limit below zero is.
constexpr Plausibility BackgroundRule = LimitRule;
// A displayed concentration has no rule: it may be negative, a net reading.
constexpr Plausibility AnyValue = {};

// Of the carried columns only the sample's is required; location and kind may be missing from a
// sheet.
constexpr SheetColumn Carried(Column column, const char* name, std::string SheetRow::*asWritten) {
    return {.column = column,
            .name = name,
            .unit = "",
            .required = column == SampleColumn,
            .reading = CellReading::Carried,
            .plausibility = AnyValue,
            .asWritten = asWritten};
}

// `configured` is given for the water volume, the air volume and the correction. The water
// temperature and the displayed concentration leave it null, so the table names no configuration
// text to fill their empty cells.
constexpr SheetColumn Input(Column column, const char* name, const char* unit,
                            Plausibility plausibility, double CalculationReadings::*input,
                            std::string SheetRow::*asRead,
                            const std::string ConfigurationTexts::*configured = nullptr) {
    return {.column = column,
            .name = name,
            .unit = unit,
            .required = true,
            .reading = CellReading::Input,
            .plausibility = plausibility,
            .input = input,
            .configured = configured,
            .asRead = asRead};
}

// `of` is the column whose value the uncertainty belongs to. It must be an Input or Number column,
// or the check below the table stops the build.
constexpr SheetColumn Uncertainty(Column column, const char* name, const char* unit, Column of,
                                  UncertaintyReading UncertaintyReadings::*uncertainty,
                                  std::string SheetRow::*asRead = nullptr) {
    return {.column = column,
            .name = name,
            .unit = unit,
            .required = false,
            .reading = CellReading::Uncertainty,
            .uncertaintyOf = of,
            .plausibility = AnyValue,
            .uncertainty = uncertainty,
            .asRead = asRead};
}

// An instant is kept twice: as read, through `time`, and as the sheet wrote it, through
// `asWritten`.
constexpr SheetColumn Time(Column column, const char* name,
                           std::optional<std::int64_t> SampleReadings::*time,
                           std::string SheetRow::*asWritten) {
    return {.column = column,
            .name = name,
            .unit = "",
            .required = false,
            .reading = CellReading::Time,
            .plausibility = AnyValue,
            .time = time,
            .asWritten = asWritten};
}

// The target is an optional, so an empty cell stays distinct from a reading of 0.
constexpr SheetColumn Number(Column column, const char* name, const char* unit,
                             Plausibility plausibility,
                             std::optional<double> SampleReadings::*number,
                             std::string SheetRow::*asRead = nullptr) {
    return {.column = column,
            .name = name,
            .unit = unit,
            .required = false,
            .reading = CellReading::Number,
            .plausibility = plausibility,
            .number = number,
            .asRead = asRead};
}

using R = CalculationReadings;
using U = UncertaintyReadings;

// Constexpr, so that the static_asserts below can read it. A row's position is its column's value
// in the enum, so a new column needs its enumerator and its row at the same place.
constexpr std::array<SheetColumn, ColumnCount> Table = {
    Carried(SampleColumn, "sample", &SheetRow::sample),
    Input(WaterVolumeColumn, "water_volume_ml", "ml", WaterVolumeRule, &R::waterVolume,
          &SheetRow::waterVolume, &ConfigurationTexts::WaterVolume),
    Input(AirVolumeColumn, "air_volume_ml", "ml", AirVolumeRule, &R::airVolume,
          &SheetRow::airVolume, &ConfigurationTexts::AirVolume),
    Input(CorrectionColumn, "correction", "", CorrectionRule, &R::correction, &SheetRow::correction,
          &ConfigurationTexts::Correction),
    Input(WaterTemperatureColumn, "water_temperature_c", "°C", WaterTemperatureRule,
          &R::waterTemperature, &SheetRow::waterTemperature),
    Input(AirConcentrationColumn, "displayed_concentration_bq_m3", "Bq/m³", AnyValue,
          &R::airConcentration, &SheetRow::airConcentration),
    SheetColumn{.column = ConfigurationColumn,
                .name = "configuration",
                .unit = "",
                .required = false,
                .reading = CellReading::Configuration,
                .plausibility = AnyValue},
    Time(SampledAtColumn, "sampled_at", &SampleReadings::sampledAt, &SheetRow::sampledAt),
    Time(AnalysedAtColumn, "analysed_at", &SampleReadings::analysedAt, &SheetRow::analysedAt),
    Number(DecisionThresholdColumn, "decision_threshold_bq_m3", "Bq/m³", LimitRule,
           &SampleReadings::decisionThreshold),
    Number(DetectionLimitColumn, "detection_limit_bq_m3", "Bq/m³", LimitRule,
           &SampleReadings::detectionLimit),
    Number(BackgroundColumn, "background_concentration_bq_m3", "Bq/m³", BackgroundRule,
           &SampleReadings::background, &SheetRow::background),
    Carried(LocationColumn, "location", &SheetRow::location),
    Carried(KindColumn, "kind", &SheetRow::kind),
    Uncertainty(UAirConcentrationColumn, "u_displayed_concentration_bq_m3", "Bq/m³",
                AirConcentrationColumn, &U::airConcentration, &SheetRow::uAirConcentration),
    Uncertainty(UWaterVolumeColumn, "u_water_volume_ml", "ml", WaterVolumeColumn, &U::waterVolume),
    Uncertainty(UAirVolumeColumn, "u_air_volume_ml", "ml", AirVolumeColumn, &U::airVolume),
    Uncertainty(UWaterTemperatureColumn, "u_water_temperature_c", "°C", WaterTemperatureColumn,
                &U::waterTemperature),
    Uncertainty(UCorrectionColumn, "u_correction", "", CorrectionColumn, &U::correction),
    Uncertainty(UBackgroundColumn, "u_background_concentration_bq_m3", "Bq/m³", BackgroundColumn,
                &U::background, &SheetRow::uBackground),
};

constexpr bool InTheOrderOfTheEnum() {
    for (std::size_t at = 0; at < Table.size(); ++at) {
        if (Table[at].column != at) return false;
    }
    return true;
}
static_assert(InTheOrderOfTheEnum(), "SheetColumns[column] must be the column's row");

// Each reading has the one place it goes, and an uncertainty is of a column
// that is read as a number.
constexpr bool EachReadingHasItsPlace() {
    for (const SheetColumn& row : Table) {
        const bool placed = [&] {
            switch (row.reading) {
                case CellReading::Input:
                    return row.input != nullptr;
                case CellReading::Number:
                    return row.number != nullptr;
                case CellReading::Time:
                    return row.time != nullptr;
                case CellReading::Uncertainty:
                    // NoColumn equals ColumnCount, one past the last row, so it has to be ruled
                    // out before it can index Table.
                    return row.uncertainty != nullptr && row.uncertaintyOf != NoColumn &&
                           (Table[row.uncertaintyOf].reading == CellReading::Input ||
                            Table[row.uncertaintyOf].reading == CellReading::Number);
                case CellReading::Carried:
                case CellReading::Configuration:
                    return true;
            }
            // Reached only by a reading that has no case above, which then counts as unplaced.
            return false;
        }();
        if (!placed) return false;
        // Ties `required` to the reading in both directions: an Input row marked optional fails,
        // and so does a Number row marked required.
        if (row.required != (row.reading == CellReading::Input || row.column == SampleColumn)) {
            return false;
        }
    }
    // Together with the loop above, this guarantees a non-null `input` for each column
    // CalculationOrder names.
    for (const Column column : CalculationOrder) {
        if (Table[column].reading != CellReading::Input) return false;
    }
    return true;
}
static_assert(EachReadingHasItsPlace(), "a column's reading needs where it goes");

}  // namespace

// Copied from a constexpr object, so it is initialized before any dynamic initializer runs, and
// code in other files may use it even during start-up.
const std::array<SheetColumn, ColumnCount> SheetColumns = Table;

bool ReadsAsNumber(std::string_view cell, char decimalSeparator) {
    return ReadNumberText(TrimmedCell(cell), decimalSeparator).refusal == NumberTextRefusal::None;
}

// The test trims, but the cell is written with its spaces as they were: "-A1" becomes "'-A1",
// while "-5 " stays "-5 ".
std::string Defused(const std::string& cell, char decimalSeparator) {
    return NeedsDefusing(cell, decimalSeparator) ? "'" + cell : cell;
}

// Changes only the bytes A to Z, whatever the C locale, so the bytes of a UTF-8 letter such as "Ä"
// pass through unharmed. "Water_Volume_ML" becomes "water_volume_ml", the form the table's names
// have.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& character : lower) {
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    }
    return lower;
}

}  // namespace radon
