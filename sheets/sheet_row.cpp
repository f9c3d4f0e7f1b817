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
        const UncertaintyTextReading read = UncertaintyTextOf(text, decimalSeparator);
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

namespace {

// The room a row's results take at most: every cell quoted, defused, its
// quotes doubled, every number at its longest, a delimiter each.
std::size_t MostRowBytes(std::span<const std::string_view> cells, std::size_t headerCells,
                         const std::string& error, const std::vector<std::string>& warnings) {
    constexpr std::size_t ResultCells = std::size(ResultColumns) + std::size(LimitResultColumns);
    std::size_t cellBytes = error.size();
    for (const std::string& warning : warnings) cellBytes += warning.size() + 2;
    for (const std::string_view cell : cells) cellBytes += cell.size();
    const std::size_t cellCount = headerCells + cells.size() + ResultCells + 1;
    return CsvCellWriter::MostBytes(cellBytes) +
           ResultCells * CsvCellWriter::MostBytes(MaxNumberTextBytes) + cellCount * 4;
}

}  // namespace

bool SheetEvaluator::State::WriteRow(const CsvRecordRead& read, const SampleResult& result,
                                     const std::string& error,
                                     const std::vector<std::string>& warnings) {
    // The carried cells, the results after them, then the cells beyond the
    // header, each written straight into the results, into room reserved
    // for the row's worst case.
    const std::span<const std::string_view> cells = read.cells;
    const std::size_t most = MostRowBytes(cells, header.size(), error, warnings) + lineEnd.size();
    const std::size_t from = output.Size();
    char* out = output.Reserve(most);
    char* const start = out;
    const CsvCellWriter& writer = *cellWriter;
    // Each cell is followed by the delimiter; the last one gives way to the
    // line end.
    const auto carry = [&](std::string_view cell) {
        out = writer.Write(out, cell, NeedsDefusing(cell, decimalSeparator));
        *out++ = delimiter;
    };
    if (char* const end = CarriedAsWritten(read, out)) {
        out = end;
    } else {
        const std::size_t carried = std::min(header.size(), cells.size());
        for (std::size_t at = 0; at < carried; ++at) {
            if (!rewritten[at]) carry(cells[at]);
        }
        for (std::size_t at = carried; at < header.size(); ++at) {
            if (!rewritten[at]) *out++ = delimiter;  // an empty cell
        }
    }
    if (error.empty()) {
        out = WriteResultCells(out, result);
        // The warnings joined by "; "; one quotes a sample's name.
        std::string joined;
        for (const std::string& warning : warnings) {
            joined += (joined.empty() ? "" : "; ") + warning;
        }
        warningsFrom = from + static_cast<std::size_t>(out - start);
        carry(joined);
        warningsTo = from + static_cast<std::size_t>(out - start) - 1;  // before the delimiter
        *out++ = delimiter;
    } else {
        const std::size_t empty =
            std::size(ResultColumns) - 1 + (withLimits ? std::size(LimitResultColumns) : 0);
        for (std::size_t count = 0; count < empty; ++count) *out++ = delimiter;
        // The message quotes what the sheet held (a configuration's name
        // comes first): a formula there must not run either.
        carry(error);
    }
    for (std::size_t at = header.size(); at < cells.size(); ++at) carry(cells[at]);
    --out;  // the last delimiter
    std::memcpy(out, lineEnd.data(), lineEnd.size());
    output.Commit(out + lineEnd.size());
    // A record in ASCII gives cells in ASCII, and the numbers are: only a
    // message can take the row beyond it.
    const bool mayLeaveAscii =
        read.encoding != TextEncoding::Ascii || !error.empty() || !warnings.empty();
    Wrote(from, mayLeaveAscii);
    return mayLeaveAscii;
}

char* SheetEvaluator::State::CarriedAsWritten(const CsvRecordRead& read, char* out) const {
    const std::string_view record = read.written;
    const std::span<const std::string_view> cells = read.cells;
    const std::size_t count = header.size();
    if (record.empty() || !carriesEveryColumn || count == 0 || cells.size() < count) {
        return nullptr;
    }
    // A cell reads back as written where the writer neither defuses it nor
    // quotes it otherwise than the sheet did: an unquoted one has no quote
    // (the reader keeps one inside as text; the delimiter and line breaks
    // end it) and no space at an end, a quoted one (never with a quote
    // inside) has what asks for the quotes.
    std::size_t quotedCells = 0;
    bool lastQuoted = false;
    for (std::size_t at = 0; at < count; ++at) {
        const std::string_view cell = cells[at];
        lastQuoted = cell.data() != record.data() && cell.data()[-1] == '"';
        if (lastQuoted) {
            ++quotedCells;
            if (!cellWriter->Quotes(cell)) return nullptr;
        } else if (!cell.empty() && (cell.front() == ' ' || cell.back() == ' ')) {
            return nullptr;
        }
        if (NeedsDefusing(cell, decimalSeparator)) return nullptr;
    }
    const std::string_view last = cells[count - 1];
    const auto length =
        static_cast<std::size_t>(last.data() + last.size() - record.data()) + (lastQuoted ? 1 : 0);
    const std::string_view carried = record.substr(0, length);
    // Two quotes a quoted cell, none in the others (a sheet has few: each
    // found at once).
    std::size_t quotes = 0;
    for (std::size_t at = carried.find('"'); at != std::string_view::npos;
         at = carried.find('"', at + 1)) {
        ++quotes;
    }
    if (quotes != 2 * quotedCells) return nullptr;
    std::memcpy(out, carried.data(), carried.size());
    out += carried.size();
    *out++ = delimiter;
    return out;
}

char* SheetEvaluator::State::WriteResultCells(char* out, const SampleResult& result) const {
    // Each number is written as NumberToText writes it, straight into the
    // results; quoted as CsvCellWriter quotes a cell, which for a number's
    // bytes happens only where the decimal separator is one it quotes (a
    // comma sheet written with decimal commas).
    const bool quoted = decimalSeparator == delimiter || decimalSeparator == '"' ||
                        decimalSeparator == '\r' || decimalSeparator == '\n';
    const auto number = [&](double value, int precision, int decimals) {
        if (quoted) {
            char text[MaxNumberTextBytes];
            const char* const end =
                WriteNumberText(text, value, precision, decimals, decimalSeparator);
            out = cellWriter->Write(
                out, std::string_view(text, static_cast<std::size_t>(end - text)), false);
        } else {
            out = WriteNumberText(out, value, precision, decimals, decimalSeparator);
        }
        *out++ = delimiter;
    };
    // A result the row has not (no decay, no uncertainties, no limit) is an
    // empty cell.
    const auto concentration = [&](const Extended* value) {
        if (value != nullptr) {
            number(value->ToDouble(), ResultPrecision, ConcentrationDecimals);
        } else {
            *out++ = delimiter;
        }
    };
    const bool decay = result.decayCorrected, uncertain = result.withUncertainty;
    number(result.conversionFactorNumber, FactorPrecision, FactorDecimals);
    number(result.waterConcentrationNumber, ConcentrationPrecision, ConcentrationDecimals);
    if (decay) {
        number(result.decayFactor.ToDouble(), ResultPrecision, DecayDecimals);
    } else {
        *out++ = delimiter;
    }
    concentration(decay ? &result.concentration : nullptr);
    concentration(uncertain ? &result.standardUncertainty : nullptr);
    concentration(uncertain ? &result.expandedUncertainty : nullptr);
    concentration(decay ? &result.picocuriesPerLitre : nullptr);
    if (!withLimits) return out;
    concentration(result.decisionThreshold ? &*result.decisionThreshold : nullptr);
    concentration(result.detectionLimit ? &*result.detectionLimit : nullptr);
    const std::optional<BestEstimate>& best = result.bestEstimate;
    concentration(best ? &best->estimate : nullptr);
    concentration(best ? &best->uncertainty : nullptr);
    concentration(best ? &best->coverageLower : nullptr);
    concentration(best ? &best->coverageUpper : nullptr);
    return out;
}

}  // namespace radon
