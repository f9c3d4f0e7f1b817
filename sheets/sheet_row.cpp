#include "sheets/sheet_state.h"

namespace radon {

void SheetEvaluator::State::EvaluateRow(const CsvRecordRead& read) {
    const std::vector<std::string>& cells = read.cells;
    // A cell as written, for the report, and as the evaluation reads it.
    const auto rawCellOf = [&](Column column) -> std::string {
        if (!columns[column] || *columns[column] >= cells.size()) return {};
        return cells[*columns[column]];
    };
    const auto cellOf = [&](Column column) { return std::string(TrimmedCell(rawCellOf(column))); };
    SheetRow row;
    row.line = read.line;
    row.sample = rawCellOf(SampleColumn);
    row.sampledAt = rawCellOf(SampledAtColumn);
    row.analysedAt = rawCellOf(AnalysedAtColumn);
    row.location = rawCellOf(LocationColumn);
    if (options.keepRows) {
        for (const std::size_t at : reportColumnsAt) {
            row.reportCells.push_back(at < cells.size() ? cells[at] : std::string());
        }
    }

    SampleResult result;
    try {
        if (cells.size() > header.size()) {
            throw Exception(TooManyCellsMessage);
        }
        for (std::size_t column = FirstUncertaintyColumn; column < ColumnCount; ++column) {
            if (!cellOf(static_cast<Column>(column)).empty()) columnUsed[column] = true;
        }
        SampleInputs inputs;
        inputs.texts.waterVolume = cellOf(WaterVolumeColumn);
        inputs.texts.airVolume = cellOf(AirVolumeColumn);
        inputs.texts.correction = cellOf(CorrectionColumn);
        inputs.texts.waterTemperature = cellOf(WaterTemperatureColumn);
        inputs.texts.airConcentration = cellOf(AirConcentrationColumn);
        if (const std::string name = cellOf(ConfigurationColumn); !name.empty()) {
            const ConfigurationTexts& configuration = ConfigurationOf(name);
            const auto fill = [](std::string& text, const std::string& from) {
                if (text.empty()) text = from;
            };
            fill(inputs.texts.waterVolume, configuration.WaterVolume);
            fill(inputs.texts.airVolume, configuration.AirVolume);
            fill(inputs.texts.correction, configuration.Correction);
        }
        // Each cell is read here first, as the evaluation will read it, so
        // that a failure names its column; the evaluation then fails only
        // for what is about no one cell.
        const std::pair<Column, const std::string*> numbers[] = {
            {WaterVolumeColumn, &inputs.texts.waterVolume},
            {AirVolumeColumn, &inputs.texts.airVolume},
            {WaterTemperatureColumn, &inputs.texts.waterTemperature},
            {CorrectionColumn, &inputs.texts.correction},
            {AirConcentrationColumn, &inputs.texts.airConcentration},
        };
        for (const auto& number : numbers) {
            // Named, not a structured binding: the WebAssembly compiler's
            // lambdas cannot capture one.
            const Column column = number.first;
            const std::string* text = number.second;
            double value = 0;
            InColumn(column, [&] { value = RoundToDouble(TextToNumber(*text, decimalSeparator)); });
            if (const std::optional<std::string> failure = ImplausibleValue(column, value, *text)) {
                throw Exception(ColumnMessage(ColumnName(column), *failure));
            }
        }
        if (const std::string at = cellOf(SampledAtColumn); !at.empty()) {
            InColumn(SampledAtColumn, [&] { inputs.sampledAt = ReadSampleTime(at); });
        }
        if (const std::string at = cellOf(AnalysedAtColumn); !at.empty()) {
            InColumn(AnalysedAtColumn, [&] { inputs.analysedAt = ReadSampleTime(at); });
        }
        // One time alone would leave the decay uncorrected without a word.
        if (inputs.sampledAt.has_value() != inputs.analysedAt.has_value()) {
            throw Exception(OneTimeOnlyMessage);
        }
        if (inputs.sampledAt && inputs.analysedAt) {
            if (*inputs.analysedAt < *inputs.sampledAt) {
                throw Exception(AnalysisBeforeSamplingMessage);
            }
            if (*inputs.analysedAt - *inputs.sampledAt > LongestDecaySeconds()) {
                throw Exception(ColumnMessage(ColumnName(AnalysedAtColumn),
                                              DecayTooLongMessage(LongestDecayDaysText())));
            }
        }
        for (const Column column : LimitColumns) {
            const std::string text = cellOf(column);
            if (text.empty()) continue;
            double value = 0;
            InColumn(column, [&] { value = RoundToDouble(TextToNumber(text, decimalSeparator)); });
            if (const std::optional<std::string> failure = ImplausibleValue(column, value, text)) {
                throw Exception(ColumnMessage(ColumnName(column), *failure));
            }
            (column == DecisionThresholdColumn ? inputs.decisionThreshold : inputs.detectionLimit) =
                value;
        }
        inputs.withUncertainty = withUncertainty;
        inputs.uAirConcentration = cellOf(UAirConcentrationColumn);
        inputs.uWaterVolume = cellOf(UWaterVolumeColumn);
        inputs.uAirVolume = cellOf(UAirVolumeColumn);
        inputs.uWaterTemperature = cellOf(UWaterTemperatureColumn);
        inputs.uCorrection = cellOf(UCorrectionColumn);
        for (std::size_t column = FirstUncertaintyColumn; column < ColumnCount; ++column) {
            InColumn(static_cast<Column>(column), [&] {
                (void)ReadUncertaintyText(cellOf(static_cast<Column>(column)), decimalSeparator);
            });
        }
        row.waterVolume = inputs.texts.waterVolume;
        row.airVolume = inputs.texts.airVolume;
        row.correction = inputs.texts.correction;
        row.waterTemperature = inputs.texts.waterTemperature;
        row.airConcentration = inputs.texts.airConcentration;
        row.uAirConcentration = inputs.uAirConcentration;
        result = EvaluateSample(inputs, decimalSeparator);
    } catch (const Exception& error) {
        row.error = WithFullStop(error.what());
    }

    // The carried cells, the results after them, then the cells beyond the
    // header.
    std::vector<std::string> record;
    for (std::size_t at = 0; at < header.size(); ++at) {
        if (rewritten[at]) continue;
        record.push_back(at < cells.size() ? Defused(cells[at], decimalSeparator) : "");
    }
    const auto resultsAt = static_cast<std::ptrdiff_t>(record.size());
    for (std::size_t at = header.size(); at < cells.size(); ++at) {
        record.push_back(Defused(cells[at], decimalSeparator));
    }
    if (row.error.empty()) {
        record.insert(record.begin() + resultsAt,
                      {result.conversionFactor, result.waterConcentration, result.decayFactorText,
                       result.atSamplingText, result.standardUncertaintyText,
                       result.expandedUncertaintyText, result.picocuriesText, ""});
        if (withLimits) {
            record.insert(record.begin() + resultsAt + std::ssize(ResultColumns) - 1,
                          {result.decisionThresholdText, result.detectionLimitText});
        }
        const auto limitOf = [](const std::optional<Extended>& limit) -> std::optional<double> {
            if (!limit) return std::nullopt;
            return limit->ToDouble();
        };
        row.decisionThreshold = limitOf(result.decisionThreshold);
        row.detectionLimit = limitOf(result.detectionLimit);
        row.waterConcentration = result.waterConcentration;
        row.decayCorrected = result.decayCorrected;
        row.withUncertainty = result.withUncertainty;
        row.concentration = result.concentration.ToDouble();
        row.expandedUncertainty = result.expandedUncertainty.ToDouble();
        row.picocuriesPerLitre = result.picocuriesPerLitre.ToDouble();
    } else {
        std::vector<std::string> failed(std::size(ResultColumns) +
                                        (withLimits ? std::size(LimitResultColumns) : 0));
        // The message quotes what the sheet held (a configuration's name
        // comes first): a formula there must not run either.
        failed.back() = Defused(row.error, decimalSeparator);
        record.insert(record.begin() + resultsAt, failed.begin(), failed.end());
        ++summary.failedRows;
    }
    ++summary.rows;
    Write(record);
    if (options.eachRow) options.eachRow(row);
    if (options.keepRows && rows.size() < MaxReportSamples) rows.push_back(std::move(row));
}

}  // namespace radon
