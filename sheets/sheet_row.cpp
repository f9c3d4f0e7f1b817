#include <algorithm>
#include <cstring>

#include "arithmetic/messages.h"
#include "sheets/sheet_state.h"

namespace radon {

void SheetEvaluator::State::EvaluateRow(const CsvRecordRead& read) {
    // The cells are read where they lie: a row is copied only into the
    // results, and into a SheetRow only when the report keeps it or a front
    // end asked for every row.
    const std::span<const std::string_view> cells = read.cells;
    RowCells row;
    GatherCells(cells, row);
    // A slip in a cell is a row's message, not an exception: a sheet of
    // failing rows costs what a good one does. What fails in the evaluation
    // itself, about no one cell, is rare enough to be thrown.
    std::string error;
    if (cells.size() > header.size()) {
        error = TooManyCellsMessage;
    } else {
        for (const SheetColumn* column : uncertaintyColumns) {
            if (!row.text[column->column].empty()) columnUsed[column->column] = true;
        }
        error = ReadCells(row);
    }
    const bool inputsRead = error.empty();  // every cell read: the report shows the inputs
    // The result is made where it stays, never moved into place (its texts
    // are strings, empty as they are).
    const SampleResult result = [&]() -> SampleResult {
        if (!inputsRead) return {};
        try {
            return EvaluateSample(row.inputs, decimalSeparator);
        } catch (const Exception& failure) {
            error = failure.what();
            return {};
        }
    }();
    if (!error.empty()) error = WithFullStop(error);

    std::vector<std::string> warnings = RowWarnings(row, result, error.empty());
    if (inPiece) {
        const bool mayLeaveAscii = WriteRow(read, result, error, warnings);
        const std::string_view sample = row.text[SampleColumn];
        pieceRows.push_back({std::string(sample), std::hash<std::string_view>{}(sample),
                             error.empty(), std::move(warnings), repeatedAt, warningsFrom,
                             warningsTo, mayLeaveAscii});
        if (!error.empty()) ++summary.failedRows;
        if (row.configured && error.empty()) summary.configurationsUsed = true;
        ++summary.rows;
        return;  // a piece keeps no rows (ReadHeader)
    }
    if (options.eachWarning) {
        for (const std::string& warning : warnings) options.eachWarning(read.line, warning);
    }
    WriteRow(read, result, error, warnings);
    if (!error.empty()) ++summary.failedRows;
    if (row.configured && error.empty()) summary.configurationsUsed = true;
    ++summary.rows;
    const bool keep = options.keepRows && rows.size() < MaxReportSamples;
    if (!keep && !options.eachRow) return;
    SheetRow kept = RowShown(read.line, cells, row, inputsRead, result, std::move(error));
    kept.warnings = std::move(warnings);
    if (options.eachRow) options.eachRow(kept);
    if (keep) rows.push_back(std::move(kept));
}

void SheetEvaluator::State::GatherCells(std::span<const std::string_view> cells,
                                        RowCells& row) const {
    // Each column's cell found once, as written and as the evaluation reads it.
    for (std::size_t column = 0; column < ColumnCount; ++column) {
        if (columns[column] && *columns[column] < cells.size()) {
            row.written[column] = cells[*columns[column]];
            row.text[column] = TrimmedCell(row.written[column]);
        }
    }
}

std::string SheetEvaluator::State::ReadCells(RowCells& row) {
    if (const std::string_view name = row.text[ConfigurationColumn]; !name.empty()) {
        // The cached texts outlive the row.
        const auto& cached = ConfigurationOf(name);
        if (const auto* message = std::get_if<std::string>(&cached)) return *message;
        const ConfigurationTexts& configuration = std::get<ConfigurationTexts>(cached);
        for (const SheetColumn& column : SheetColumns) {
            std::string_view& text = row.text[column.column];
            if (column.configured == nullptr || !text.empty()) continue;
            text = configuration.*column.configured;
            row.configured = true;
        }
    }
    // Each cell is read here first, as the evaluation will read it, so that
    // a failure names its column; the evaluation then fails only for what is
    // about no one cell.
    // (The failure is written only for a slip: a good row makes no string.)
    std::string failure;
    for (const Column column : CalculationOrder) {
        if (!ReadNumber(column, row.text[column], row.inputs.readings.*SheetColumns[column].input,
                        failure)) {
            return failure;
        }
    }
    if (!ReadTimes(row, failure)) return failure;
    for (const SheetColumn* column : numberColumns) {
        const std::string_view text = row.text[column->column];
        if (text.empty()) continue;
        if (!ReadNumber(column->column, text, row.inputs.*column->number, failure)) return failure;
    }
    // Both limits or neither, the detection limit above the threshold
    // (which is not below 0): a limit alone or the two swapped is a slip.
    const SampleReadings& inputs = row.inputs;
    if (inputs.decisionThreshold.has_value() != inputs.detectionLimit.has_value()) {
        return InColumn(inputs.decisionThreshold ? DetectionLimitColumn : DecisionThresholdColumn,
                        EmptyLimitMessage);
    }
    if (inputs.detectionLimit && !(*inputs.detectionLimit > *inputs.decisionThreshold)) {
        return InColumn(DetectionLimitColumn,
                        LimitNotAboveThresholdMessage(row.text[DetectionLimitColumn],
                                                      row.text[DecisionThresholdColumn]));
    }
    row.inputs.withUncertainty = withUncertainty;
    row.inputs.withBestEstimate = withLimits;
    row.inputs.withTexts = false;  // WriteRow writes the numbers
    for (const SheetColumn* column : uncertaintyColumns) {
        const std::string_view text = row.text[column->column];
        RecentReadings<UncertaintyTextReading>& recent = recentUncertainties[column->column];
        const UncertaintyTextReading* const held = recent.Find(text);
        const UncertaintyTextReading read =
            held ? *held : UncertaintyTextOf(text, decimalSeparator);
        if (!held) recent.Hold(text, read);
        if (read.refusal == UncertaintyRefusal::Invalid) {
            return InColumn(column->column, InvalidUncertaintyMessage(text));
        }
        if (read.refusal == UncertaintyRefusal::Overflow) {
            return InColumn(column->column, OverflowMessage);
        }
        row.inputs.uncertainties.*column->uncertainty = read.reading;
    }
    return failure;
}

template <typename Number>
bool SheetEvaluator::State::ReadNumber(Column column, std::string_view text, Number& value,
                                       std::string& failure) const {
    RecentReadings<double>& recent = recentNumbers[column];
    if (const double* const held = recent.Find(text)) {
        value = *held;
        return true;
    }
    const NumberReading number = ReadNumberText(text, decimalSeparator);
    if (number.refusal != NumberTextRefusal::None) {
        failure = InColumn(column, InvalidNumberMessage(text));
        return false;
    }
    const std::optional<double> stored = DoubleOf(number.value);
    if (!stored) {
        failure = InColumn(column, OverflowMessage);
        return false;
    }
    const Plausibility& rule = SheetColumns[column].plausibility;
    if (rule.holds != nullptr && !rule.holds(*stored)) {
        failure = InColumn(column, rule.message(text));
        return false;
    }
    value = *stored;
    recent.Hold(text, *stored);
    return true;
}

bool SheetEvaluator::State::ReadTimes(RowCells& row, std::string& failure) const {
    SampleReadings& inputs = row.inputs;
    for (const SheetColumn* column : timeColumns) {
        const std::string_view at = row.text[column->column];
        if (at.empty()) continue;
        const SampleTimeReading read = ReadSampleTimeText(at, &zone);
        if (!read.failure.empty()) {
            failure = InColumn(column->column, read.failure);
            return false;
        }
        inputs.*column->time = read.instant.seconds;
    }
    // One time alone would leave the decay uncorrected without a word.
    if (inputs.sampledAt.has_value() != inputs.analysedAt.has_value()) {
        failure = OneTimeOnlyMessage;
        return false;
    }
    if (inputs.sampledAt && inputs.analysedAt) {
        if (*inputs.analysedAt < *inputs.sampledAt) {
            failure = AnalysisBeforeSamplingMessage;
            return false;
        }
        if (*inputs.analysedAt - *inputs.sampledAt > LongestDecaySeconds()) {
            failure = InColumn(AnalysedAtColumn, DecayTooLongMessage(LongestDecayDaysText()));
            return false;
        }
    }
    return true;
}

SheetRow SheetEvaluator::State::RowShown(std::size_t line, std::span<const std::string_view> cells,
                                         const RowCells& read, bool inputsRead,
                                         const SampleResult& result, std::string error) const {
    SheetRow row;
    row.line = line;
    for (const SheetColumn& column : SheetColumns) {
        if (column.asWritten) row.*column.asWritten = read.written[column.column];
        if (column.asRead && inputsRead) row.*column.asRead = read.text[column.column];
    }
    if (options.keepRows) {
        for (const std::size_t at : reportColumnsAt) {
            row.reportCells.emplace_back(at < cells.size() ? cells[at] : std::string_view());
        }
    }
    row.qualityControl = IsQualityControlKind(row.kind);
    if (read.configured) row.configuration = read.text[ConfigurationColumn];
    row.error = std::move(error);
    if (row.error.empty()) {
        const auto limitOf = [](const std::optional<Extended>& limit) -> std::optional<double> {
            if (!limit) return std::nullopt;
            return limit->ToDouble();
        };
        row.decisionThreshold = limitOf(result.decisionThreshold);
        row.detectionLimit = limitOf(result.detectionLimit);
        row.detected = result.detected;
        if (const auto& best = result.bestEstimate) {
            row.bestEstimate = SheetRow::BestEstimate{
                best->estimate.ToDouble(), best->uncertainty.ToDouble(),
                best->coverageLower.ToDouble(), best->coverageUpper.ToDouble()};
        }
        row.waterConcentration =
            NumberToText(result.waterConcentrationNumber, ConcentrationPrecision,
                         ConcentrationDecimals, decimalSeparator);
        row.decayCorrected = result.decayCorrected;
        row.withUncertainty = result.withUncertainty;
        row.concentration = result.concentration.ToDouble();
        row.expandedUncertainty = result.expandedUncertainty.ToDouble();
        row.picocuriesPerLitre = result.picocuriesPerLitre.ToDouble();
    }
    return row;
}

}  // namespace radon
