/*
 * Turns an evaluated row into the texts and the standing that are shown for it. StateResult first
 * splits off the rows without a detection, which StateNoDetection words from the detection limit
 * alone, then chooses between the best estimate and the plain value ± U. All three paths take
 * their standing from Against or set it to NotDistinguishable, so a caller that keeps only a
 * StandingOf can judge again at another level and agree.
 */
#include "sheets/result_statement.h"

#include <utility>

#include "arithmetic/extended.h"
#include "calculation/constants.h"
#include "sheets/report_words.h"

namespace radon {

namespace {

// A value in pCi/L from Bq/L, as the evaluation converts it.
double Picocuries(double becquerels) {
    return CheckedDivide(becquerels, BecquerelsPerPicocurie).ToDouble();
}

std::string Joined(const RoundedResult& rounded) {
    return rounded.value + " ± " + rounded.uncertainty;
}

// Leaves uncertainty and atAnalysis empty, so that no measured number reaches a cell.
void StateNoDetection(const SheetRow& row, double referenceLevel, char separator,
                      ReportLanguage language, ResultStatement& statement) {
    statement.detected = false;
    if (!row.detectionLimit) {
        statement.value = Words(ReportWord::NotDetectedNoLimit, language);
        statement.picocuries = statement.value;
        statement.comparison = LevelComparison::NotDistinguishable;
    } else {
        const double limit = *row.detectionLimit;
        statement.value =
            Words(ReportWord::NotDetected, language, {RoundedUpText(limit, separator)});
        // Converts the unrounded limit, then rounds up once: 1.14 Bq/L gives 30.8 and reads 31,
        // where the already rounded 1.2 would give 33.
        statement.picocuries =
            Words(ReportWord::NotDetected, language, {RoundedUpText(Picocuries(limit), separator)});
        // Judged on the unrounded limit: 101 against a level of 105 is Below, although its text
        // rounds up to 110.
        statement.comparison = Against(StandingOf(row), referenceLevel);
    }
    statement.result = statement.value;
}

}  // namespace

bool NotDetected(const SheetRow& row) { return !row.detected; }

ResultStanding StandingOf(const SheetRow& row) {
    // Filled by position: concentration and U are both doubles, so swapping them here or in the
    // struct would still compile.
    return {row.concentration, row.expandedUncertainty, row.detected, row.detectionLimit};
}

LevelComparison Against(const ResultStanding& standing, double referenceLevel) {
    if (standing.detected) {
        return CompareWithLevel(standing.concentration, standing.expandedUncertainty,
                                referenceLevel);
    }
    // No detection claims only that it lies below its detection limit.
    if (!standing.detectionLimit) return LevelComparison::NotDistinguishable;
    return Extended(*standing.detectionLimit) <= Extended(referenceLevel)
               ? LevelComparison::Below
               : LevelComparison::NotDistinguishable;
}

std::string WarningsText(const SheetRow& row) {
    std::string text;
    for (const std::string& warning : row.warnings) {
        if (!text.empty()) text += "; ";
        text += warning;
    }
    return text;
}

ResultStatement StateResult(const SheetRow& row, double referenceLevel, char separator,
                            ReportLanguage language) {
    ResultStatement statement;
    if (NotDetected(row)) {
        StateNoDetection(row, referenceLevel, separator, language, statement);
        return statement;
    }
    statement.atAnalysis = row.waterConcentration;
    // Set before the branch below, so a best estimate keeps the standing of y ± U.
    statement.comparison = Against(StandingOf(row), referenceLevel);
    // Strictly below zero: y 1.0 with U 1.5 qualifies, y equal to U does not.
    const bool belowZero =
        row.withUncertainty &&
        CheckedAdd(row.concentration, -Extended(row.expandedUncertainty)) < Extended();
    if (belowZero && row.bestEstimate) {
        // y ± U reaches below zero: the best estimate of the measurand, which
        // is not negative, with its interval at the decimals of its U.
        const SheetRow::BestEstimate& best = *row.bestEstimate;
        const double expanded = CheckedMultiply(best.uncertainty, 2).ToDouble();
        const RoundedResult rounded = GumRounded(best.estimate, expanded, separator);
        statement.bestEstimate = true;
        statement.value = rounded.value;
        statement.uncertainty = rounded.uncertainty;
        // Both ends are rounded with the estimate's U, so all the numbers share its decimals;
        // their own uncertainty text is dropped.
        statement.result =
            Words(ReportWord::BestEstimateResult, language,
                  {Joined(rounded), GumRounded(best.lower, expanded, separator).value,
                   GumRounded(best.upper, expanded, separator).value});
        statement.picocuries =
            Joined(GumRounded(Picocuries(best.estimate), Picocuries(expanded), separator));
        return statement;
    }
    RoundedResult rounded = GumRounded(row.concentration, row.expandedUncertainty, separator);
    // Must come before the moves below, which empty the strings it joins.
    statement.result = Joined(rounded);
    statement.value = std::move(rounded.value);
    statement.uncertainty = std::move(rounded.uncertainty);
    statement.picocuries =
        Joined(GumRounded(row.picocuriesPerLitre, Picocuries(row.expandedUncertainty), separator));
    return statement;
}

}  // namespace radon
