#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "configuration/configuration_texts.h"
#include "sheets/sample_evaluation.h"
#include "sheets/sample_sheet.h"

namespace radon {

// The columns of a sample sheet the evaluation reads: one table, a row a
// column, saying what its header is called, what it holds, whether a sheet
// must have it and how a row's cell of it is read. The header, the row's
// evaluation, the summary and the documents' column lists all walk this
// table; a new optional input is one row here and its use in the
// evaluation. Also how a carried cell is written to the results.

// The columns, in the order of the table: the order the documents list
// them in and a missing column's message names them in.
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
    BackgroundColumn,
    LocationColumn,
    KindColumn,
    UAirConcentrationColumn,
    UWaterVolumeColumn,
    UAirVolumeColumn,
    UWaterTemperatureColumn,
    UCorrectionColumn,
    UBackgroundColumn,
    ColumnCount
};
// No column: what a column that is no uncertainty is an uncertainty of.
inline constexpr Column NoColumn = ColumnCount;

// How a row's cell of a column is read.
enum class CellReading {
    Carried,        // not read: carried, and shown in the report as written
    Configuration,  // a .wsa file's name; the file fills the empty cells it has
    Input,          // one of CALCULATE's five numbers, read by TextToNumber
    Number,         // a number by TextToNumber, or empty for none
    Time,           // an instant by ReadSampleTime, or empty for none
    Uncertainty,    // ReadUncertaintyText, of the column `uncertaintyOf`
};

// Whether a value read from a column's cell is one a water sample can have,
// and, when it is not, why (after the column's name, the cell as written):
// the row asks the first for every cell and makes the message only for a
// slip.
struct Plausibility {
    bool (*holds)(double value) = nullptr;  // nullptr: every value
    std::string (*message)(std::string_view text) = nullptr;
};

// One column. Where its reading goes is the one member pointer its reading
// needs (`input` for Input, `number` for Number, `time` for Time,
// `uncertainty` for Uncertainty); the others stay empty.
struct SheetColumn {
    Column column;
    const char* name;  // the header's name, in lower case
    const char* unit;  // of the cell's number, "" for none
    bool required;
    CellReading reading;
    Column uncertaintyOf = NoColumn;
    Plausibility plausibility;  // for Input and Number
    double CalculationReadings::*input = nullptr;
    std::optional<double> SampleReadings::*number = nullptr;
    std::optional<std::int64_t> SampleReadings::*time = nullptr;
    UncertaintyReading UncertaintyReadings::*uncertainty = nullptr;
    // The configuration file's text that fills an empty cell.
    const std::string ConfigurationTexts::*configured = nullptr;
    // Where a SheetRow keeps the cell as written, and the text the
    // evaluation read (a configuration's filled in).
    std::string SheetRow::*asWritten = nullptr;
    std::string SheetRow::*asRead = nullptr;
};

// The table, SheetColumns[column].column == column.
extern const std::array<SheetColumn, ColumnCount> SheetColumns;

// The Input columns in the order CALCULATE reads its fields: a row with two
// cells that are no number names the one the window would.
inline constexpr Column CalculationOrder[] = {WaterVolumeColumn, AirVolumeColumn,
                                              WaterTemperatureColumn, CorrectionColumn,
                                              AirConcentrationColumn};
// The reading's characteristic limits (ISO 11929): a sheet with either
// column has the limits' result columns.
inline constexpr Column LimitColumns[] = {DecisionThresholdColumn, DetectionLimitColumn};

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
