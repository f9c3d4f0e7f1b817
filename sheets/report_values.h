#pragma once

#include <string>
#include <string_view>

#include "sheets/messages.h"
#include "sheets/report_language.h"

namespace radon {

// The numbers a report states of a result, and its standing against a level.

// A result and its expanded uncertainty rounded for a report: U to two
// significant digits, the value to the same decimal place, each rounded
// half-up on its 18-digit expansion like NumberToText. A U of zero, or one
// that is not finite, leaves the value as NumberToText(value, 7, 3) and U
// as "0". From 10^15 on (the value's magnitude or U) both are written
// NumberToText(x, 7, 3), as the results write them.
//   (3.0834, 0.6166) -> {"3.08", "0.62"}     (1234.5, 87.6) -> {"1235", "88"}
//   (25431, 1234)    -> {"25400", "1200"}    (0.5, 0.0996) -> {"0.50", "0.10"}
//   (4.155856e28, 8.311712e27) -> {"4.155856E028", "8.311712E027"}
struct RoundedResult {
    std::string value, uncertainty;
};
RoundedResult GumRounded(double value, double expandedUncertainty, char decimalSeparator);

// A limit as a statement "below it" states it: rounded up (away from zero)
// to two significant digits, on its 18-digit expansion, so that the text
// is never below the limit; written in fixed form. Zero and below, and a
// value that is not finite, are written NumberToText(x, 7, 3).
//   0.154171 -> "0.16"     12 -> "12"     1201 -> "1300"     0.1 -> "0.10"
//   9.96 -> "10"     99.1 -> "100"     (0.0123, ',') -> "0,013"
std::string RoundedUpText(double value, char decimalSeparator);

// Where a result stands against a reference level: above or below when the
// whole interval value ± U lies on that side, not distinguishable when the
// level lies within it (its ends included).
enum class LevelComparison { Above, Below, NotDistinguishable };
LevelComparison CompareWithLevel(double value, double expandedUncertainty, double level);
// How the report words a comparison ("above", "below", "not distinguishable"),
// and the class its marks are styled by ("above", "below", "unclear").
const char* ComparisonWord(LevelComparison comparison,
                           ReportLanguage language = ReportLanguage::English);
const char* ComparisonClass(LevelComparison comparison);

// Reads the reference level a report compares with, in Bq/L: a number by the
// window's rules, finite and above 0, so that every comparison means
// something and the chart can draw its line.
//   ("100", '.') -> 100     ("11,1", ',') -> 11.1
// Throws TextToNumber's EConvertError for a text that is no number, EOverflow
// beyond the double range, and Exception "'<text>' ist kein Referenzwert
// über 0 Bq/L" for zero or a negative number.
// A required detection limit is read alike, `notAboveZero` naming it.
using LevelMessage = std::string (*)(std::string_view text);
double ReadReferenceLevel(std::string_view text, char decimalSeparator,
                          LevelMessage notAboveZero = ReferenceLevelNotAboveZeroMessage);

// A level a user types into a front end (the reference level, a required
// detection limit), with either decimal separator: "11.1" and "11,1" alike,
// as a sheet with decimal commas has it (a level has no group separators).
// Throws what ReadReferenceLevel throws for the text read with ",".
//   "11.1" -> 11.1     "11,1" -> 11.1     "0" throws Exception
double ReadLevelEitherSeparator(std::string_view text,
                                LevelMessage notAboveZero = ReferenceLevelNotAboveZeroMessage);

// A level as a report prints it: with the sheet's decimal separator, as it
// prints everything else.
//   ("11.1", ',') -> "11,1"     ("100", ',') -> "100"
std::string LevelText(std::string text, char decimalSeparator);

}  // namespace radon
