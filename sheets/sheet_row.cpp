#include "sheets/sheet_state.h"

namespace radon {

void SheetEvaluator::State::EvaluateRow(const CsvRecordRead& read) {
    // The cells are read where they lie: a row is copied only into the
    // results, and into SheetRow only when the report keeps it.
    const std::span<const std::string_view> cells = read.cells;
    // A cell as written, for the report, and as the evaluation reads it.
    const auto rawCellOf = [&](Column column) -> std::string_view {
        if (!columns[column] || *columns[column] >= cells.size()) return {};
        return cells[*columns[column]];
    };
    const auto cellOf = [&](Column column) { return TrimmedCell(rawCellOf(column)); };

    SampleCells inputs;
    bool inputsRead = false;  // every cell read: the report shows the inputs
    SampleResult result;
    std::string error;
    try {
        if (cells.size() > header.size()) {
            throw Exception(TooManyCellsMessage);
        }
        for (std::size_t column = FirstUncertaintyColumn; column < ColumnCount; ++column) {
            if (!cellOf(static_cast<Column>(column)).empty()) columnUsed[column] = true;
        }
        inputs.texts.waterVolume = cellOf(WaterVolumeColumn);
        inputs.texts.airVolume = cellOf(AirVolumeColumn);
        inputs.texts.correction = cellOf(CorrectionColumn);
        inputs.texts.waterTemperature = cellOf(WaterTemperatureColumn);
        inputs.texts.airConcentration = cellOf(AirConcentrationColumn);
        if (const std::string_view name = cellOf(ConfigurationColumn); !name.empty()) {
            // The cached texts outlive the row.
            const ConfigurationTexts& configuration = ConfigurationOf(std::string(name));
            const auto fill = [](std::string_view& text, const std::string& from) {
                if (text.empty()) text = from;
            };
            fill(inputs.texts.waterVolume, configuration.WaterVolume);
            fill(inputs.texts.airVolume, configuration.AirVolume);
            fill(inputs.texts.correction, configuration.Correction);
        }
        // Each cell is read here first, as the evaluation will read it, so
        // that a failure names its column; the evaluation then fails only
        // for what is about no one cell.
        const std::pair<Column, std::string_view> numbers[] = {
            {WaterVolumeColumn, inputs.texts.waterVolume},
            {AirVolumeColumn, inputs.texts.airVolume},
            {WaterTemperatureColumn, inputs.texts.waterTemperature},
            {CorrectionColumn, inputs.texts.correction},
            {AirConcentrationColumn, inputs.texts.airConcentration},
        };
        for (const auto& number : numbers) {
            // Named, not a structured binding: the WebAssembly compiler's
            // lambdas cannot capture one.
            const Column column = number.first;
            const std::string_view text = number.second;
            double value = 0;
            InColumn(column, [&] { value = RoundToDouble(TextToNumber(text, decimalSeparator)); });
            if (const std::optional<std::string> failure = ImplausibleValue(column, value, text)) {
                throw Exception(ColumnMessage(ColumnName(column), *failure));
            }
        }
        if (const std::string_view at = cellOf(SampledAtColumn); !at.empty()) {
            InColumn(SampledAtColumn, [&] { inputs.sampledAt = ReadSampleTime(at); });
        }
        if (const std::string_view at = cellOf(AnalysedAtColumn); !at.empty()) {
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
            const std::string_view text = cellOf(column);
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
        inputsRead = true;
        result = EvaluateSample(inputs, decimalSeparator);
    } catch (const Exception& failure) {
        error = WithFullStop(failure.what());
    }

    WriteRow(cells, result, error);
    if (!error.empty()) ++summary.failedRows;
    ++summary.rows;
    if (!options.keepRows || rows.size() >= MaxReportSamples) return;

    SheetRow& row = rows.emplace_back();
    row.line = read.line;
    row.sample = rawCellOf(SampleColumn);
    row.sampledAt = rawCellOf(SampledAtColumn);
    row.analysedAt = rawCellOf(AnalysedAtColumn);
    row.location = rawCellOf(LocationColumn);
    row.error = std::move(error);
    if (inputsRead) {
        row.waterVolume = inputs.texts.waterVolume;
        row.airVolume = inputs.texts.airVolume;
        row.correction = inputs.texts.correction;
        row.waterTemperature = inputs.texts.waterTemperature;
        row.airConcentration = inputs.texts.airConcentration;
        row.uAirConcentration = inputs.uAirConcentration;
    }
    if (!row.error.empty()) return;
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
}

void SheetEvaluator::State::WriteRow(std::span<const std::string_view> cells,
                                     const SampleResult& result, const std::string& error) {
    // The carried cells, the results after them, then the cells beyond the
    // header, each written straight into the results.
    const std::size_t from = output.size();
    const char delimiter = reader.Delimiter();
    bool first = true;
    const auto put = [&](std::string_view cell) {
        if (!first) output += delimiter;
        first = false;
        AppendCsvCell(output, cell, delimiter);
    };
    const auto carry = [&](std::string_view cell) {
        if (NeedsDefusing(cell, decimalSeparator)) {
            put("'" + std::string(cell));
        } else {
            put(cell);
        }
    };
    for (std::size_t at = 0; at < header.size(); ++at) {
        if (!rewritten[at]) carry(at < cells.size() ? cells[at] : std::string_view());
    }
    if (error.empty()) {
        for (const std::string* text :
             {&result.conversionFactor, &result.waterConcentration, &result.decayFactorText,
              &result.atSamplingText, &result.standardUncertaintyText,
              &result.expandedUncertaintyText, &result.picocuriesText}) {
            put(*text);
        }
        if (withLimits) {
            put(result.decisionThresholdText);
            put(result.detectionLimitText);
        }
        put({});
    } else {
        const std::size_t empty =
            std::size(ResultColumns) - 1 + (withLimits ? std::size(LimitResultColumns) : 0);
        for (std::size_t count = 0; count < empty; ++count) put({});
        // The message quotes what the sheet held (a configuration's name
        // comes first): a formula there must not run either.
        carry(error);
    }
    for (std::size_t at = header.size(); at < cells.size(); ++at) carry(cells[at]);
    output += lineEnd;
    Wrote(from);
}

}  // namespace radon
