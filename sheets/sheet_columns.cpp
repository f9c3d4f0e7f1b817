/*
 * Checks a parsed cell value against what its column allows, decides how carried cells are
 * written, and normalises header names. The functions keep no state and depend on their arguments
 * alone.
 */
#include "sheets/sheet_columns.h"

#include "arithmetic/number_text.h"
#include "sheets/cell_text.h"
#include "sheets/messages.h"
#include "sheets/plausibility.h"

namespace radon {

// The checks use `value`; `text` serves the message, so the reader sees the cell as written.
// Columns not listed in the switch are accepted with any value.
std::optional<std::string> ImplausibleValue(Column column, double value, std::string_view text) {
    switch (column) {
        case WaterVolumeColumn:
            if (!IsPlausibleWaterVolume(value)) return NotAboveZeroMessage(text);
            break;
        case AirVolumeColumn:
            if (!IsPlausibleAirVolume(value)) return BelowZeroMessage(text);
            break;
        case CorrectionColumn:
            if (!IsPlausibleCorrection(value)) return NotAboveZeroMessage(text);
            break;
        case WaterTemperatureColumn:
            if (!IsPlausibleWaterTemperature(value)) {
                return TemperatureOutOfRangeMessage(text, LowestWaterTemperature,
                                                    HighestWaterTemperature);
            }
            break;
        case DecisionThresholdColumn:
        case DetectionLimitColumn:
            // A limit below zero is no limit; NaN cannot come from a number text.
            if (value < 0) return BelowZeroMessage(text);
            break;
        default:
            break;  // a displayed concentration may be negative: a net reading
    }
    return std::nullopt;
}

bool ReadsAsNumber(std::string_view cell, char decimalSeparator) {
    // Trimmed first, so " -5" counts as a number. The separator matters: "-1,5" is one with ',' as
    // the separator.
    return ReadNumberText(TrimmedCell(cell), decimalSeparator).refusal == NumberTextRefusal::None;
}

std::string Defused(const std::string& cell, char decimalSeparator) {
    return NeedsDefusing(cell, decimalSeparator) ? "'" + cell : cell;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& character : lower) {
        // Changes A to Z and no other byte, so UTF-8 sequences stay intact and the locale has no
        // influence: "Ä" remains "Ä".
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    }
    return lower;
}

}  // namespace radon
