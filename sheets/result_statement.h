#pragma once

#include <optional>
#include <string>

#include "sheets/report_language.h"
#include "sheets/report_values.h"
#include "sheets/sample_sheet.h"

namespace radon {

// What every front end states of an evaluated row's result: the report's
// cells, the page's and the desktop's table alike, so that a row below its
// decision threshold reads the same everywhere.
//
// A detection (no limits given, or y > y*) states its value ± U rounded by
// GumRounded, in Bq/L and in pCi/L, and where y - U < 0 and the row has a
// best estimate, that estimate ± 2 u(ŷ) with its coverage interval
// (BestEstimateResult) instead; its standing is CompareWithLevel of y ± U.
//
// No detection (y <= y*) states no measured value anywhere: no value at
// analysis, no ± U, no pCi/L number; it reads "not detected (< y#)" with y#
// by RoundedUpText (in pCi/L its y#/0.037), and stands Below where y# is at
// or under the reference level, NotDistinguishable otherwise, never Above.
// Without a detection limit (k u_rel(w) >= 1) it reads "not detected" and
// stands NotDistinguishable.
//   y 0.5, y* 0.6, y# 1.2, level 100 -> "not detected (< 1.2)", pCi/L
//       "not detected (< 33)", Below
struct ResultStatement {
    bool detected = true;
    bool bestEstimate = false;  // the value is the best estimate
    // The value and U (U empty for no detection: value is then the words),
    // the cell "value ± U" (or the words, or BestEstimateResult), the same
    // in pCi/L, and the window's concentration at analysis (empty for no
    // detection). Plain text, not HTML.
    std::string value, uncertainty, result, picocuries, atAnalysis;
    LevelComparison comparison = LevelComparison::NotDistinguishable;
};
// The words in `language`.
ResultStatement StateResult(const SheetRow& row, double referenceLevel, char decimalSeparator,
                            ReportLanguage language = ReportLanguage::English);

// What a row's standing against a level is judged on, for a front end that
// keeps only this of each row and judges it again as the level changes:
// Against gives StateResult's comparison.
struct ResultStanding {
    double concentration = 0, expandedUncertainty = 0;
    bool detected = true;
    std::optional<double> detectionLimit;
};
ResultStanding StandingOf(const SheetRow& row);
LevelComparison Against(const ResultStanding& standing, double referenceLevel);

// A row's warnings as one text, joined by "; " ("" for none).
std::string WarningsText(const SheetRow& row);

// Whether a row's result is no detection (ISO 11929: at or below its
// decision threshold). A row without a threshold is detected.
bool NotDetected(const SheetRow& row);

}  // namespace radon
