#include <algorithm>
#include <cstring>

#include "sheets/sheet_state.h"

namespace radon {

void SheetEvaluator::State::EvaluateRow(const CsvRecordRead& read) {
    // The cells are read where they lie: a row is copied only into the
    // results, and into a SheetRow only when the report keeps it or a front
    // end asked for every row.
    const std::span<const std::string_view> cells = read.cells;
    // A cell as written, for the report, and as the evaluation reads it:
    // each column's found once.
    std::array<std::string_view, ColumnCount> rawCells{}, trimmedCells{};
    for (std::size_t column = 0; column < ColumnCount; ++column) {
        if (columns[column] && *columns[column] < cells.size()) {
            rawCells[column] = cells[*columns[column]];
            trimmedCells[column] = TrimmedCell(rawCells[column]);
        }
    }
    const auto rawCellOf = [&rawCells](Column column) { return rawCells[column]; };
    const auto cellOf = [&trimmedCells](Column column) { return trimmedCells[column]; };

    // The five readings' texts (a configuration's filled in), then every
    // cell as a number, each read once.
    CalculationInputs texts;
    std::string_view uAirConcentration;
    SampleReadings inputs;
    bool inputsRead = false;  // every cell read: the report shows the inputs
    bool configured = false;  // a configuration file filled a cell
    SampleResult result;
    std::string error;
    try {
        if (cells.size() > header.size()) {
            throw Exception(TooManyCellsMessage);
        }
        for (std::size_t column = FirstUncertaintyColumn; column < ColumnCount; ++column) {
            if (!cellOf(static_cast<Column>(column)).empty()) columnUsed[column] = true;
        }
        texts.waterVolume = cellOf(WaterVolumeColumn);
        texts.airVolume = cellOf(AirVolumeColumn);
        texts.correction = cellOf(CorrectionColumn);
        texts.waterTemperature = cellOf(WaterTemperatureColumn);
        texts.airConcentration = cellOf(AirConcentrationColumn);
        if (const std::string_view name = cellOf(ConfigurationColumn); !name.empty()) {
            // The cached texts outlive the row.
            const ConfigurationTexts& configuration = ConfigurationOf(std::string(name));
            const auto fill = [&configured](std::string_view& text, const std::string& from) {
                if (!text.empty()) return;
                text = from;
                configured = true;
            };
            fill(texts.waterVolume, configuration.WaterVolume);
            fill(texts.airVolume, configuration.AirVolume);
            fill(texts.correction, configuration.Correction);
        }
        // Each cell is read here first, as the evaluation will read it, so
        // that a failure names its column; the evaluation then fails only
        // for what is about no one cell.
        const struct {
            Column column;
            std::string_view text;
            double& value;
        } numbers[] = {
            {WaterVolumeColumn, texts.waterVolume, inputs.readings.waterVolume},
            {AirVolumeColumn, texts.airVolume, inputs.readings.airVolume},
            {WaterTemperatureColumn, texts.waterTemperature, inputs.readings.waterTemperature},
            {CorrectionColumn, texts.correction, inputs.readings.correction},
            {AirConcentrationColumn, texts.airConcentration, inputs.readings.airConcentration},
        };
        for (const auto& number : numbers) {
            double value = 0;
            InColumn(number.column,
                     [&] { value = RoundToDouble(TextToNumber(number.text, decimalSeparator)); });
            if (const std::optional<std::string> failure =
                    ImplausibleValue(number.column, value, number.text)) {
                throw Exception(ColumnMessage(ColumnName(number.column), *failure));
            }
            number.value = value;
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
        // Both or neither, the detection limit above the threshold (which is
        // not below 0): a limit alone or the two swapped is a slip.
        if (inputs.decisionThreshold.has_value() != inputs.detectionLimit.has_value()) {
            throw Exception(
                ColumnMessage(ColumnName(inputs.decisionThreshold ? DetectionLimitColumn
                                                                  : DecisionThresholdColumn),
                              EmptyLimitMessage));
        }
        if (inputs.detectionLimit && !(*inputs.detectionLimit > *inputs.decisionThreshold)) {
            throw Exception(
                ColumnMessage(ColumnName(DetectionLimitColumn),
                              LimitNotAboveThresholdMessage(cellOf(DetectionLimitColumn),
                                                            cellOf(DecisionThresholdColumn))));
        }
        inputs.withUncertainty = withUncertainty;
        inputs.withBestEstimate = withLimits;
        UncertaintyReadings& u = inputs.uncertainties;
        const std::pair<Column, UncertaintyReading*> uncertainties[] = {
            {UAirConcentrationColumn, &u.airConcentration},
            {UWaterVolumeColumn, &u.waterVolume},
            {UAirVolumeColumn, &u.airVolume},
            {UWaterTemperatureColumn, &u.waterTemperature},
            {UCorrectionColumn, &u.correction},
        };
        for (const auto& uncertainty : uncertainties) {
            InColumn(uncertainty.first, [&] {
                *uncertainty.second =
                    ReadUncertaintyText(cellOf(uncertainty.first), decimalSeparator);
            });
        }
        uAirConcentration = cellOf(UAirConcentrationColumn);
        inputsRead = true;
        result = EvaluateSample(inputs, decimalSeparator);
    } catch (const Exception& failure) {
        error = WithFullStop(failure.what());
    }

    WriteRow(cells, result, error);
    if (!error.empty()) ++summary.failedRows;
    if (configured && error.empty()) summary.configurationsUsed = true;
    ++summary.rows;
    const bool keep = options.keepRows && rows.size() < MaxReportSamples;
    if (!keep && !options.eachRow) return;

    SheetRow row;
    row.line = read.line;
    row.sample = rawCellOf(SampleColumn);
    row.sampledAt = rawCellOf(SampledAtColumn);
    row.analysedAt = rawCellOf(AnalysedAtColumn);
    row.location = rawCellOf(LocationColumn);
    if (options.keepRows) {
        for (const std::size_t at : reportColumnsAt) {
            row.reportCells.emplace_back(at < cells.size() ? cells[at] : std::string_view());
        }
    }
    row.error = std::move(error);
    if (inputsRead) {
        row.waterVolume = texts.waterVolume;
        row.airVolume = texts.airVolume;
        row.correction = texts.correction;
        row.waterTemperature = texts.waterTemperature;
        row.airConcentration = texts.airConcentration;
        row.uAirConcentration = uAirConcentration;
    }
    if (row.error.empty()) {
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
    if (options.eachRow) options.eachRow(row);
    if (keep) rows.push_back(std::move(row));
}

void SheetEvaluator::State::WriteRow(std::span<const std::string_view> cells,
                                     const SampleResult& result, const std::string& error) {
    // The carried cells, the results after them, then the cells beyond the
    // header, each written straight into the results, into room reserved
    // for the row's worst case (every cell quoted, defused, its quotes
    // doubled).
    const std::string* const texts[] = {&result.conversionFactor,
                                        &result.waterConcentration,
                                        &result.decayFactorText,
                                        &result.atSamplingText,
                                        &result.standardUncertaintyText,
                                        &result.expandedUncertaintyText,
                                        &result.picocuriesText,
                                        &result.decisionThresholdText,
                                        &result.detectionLimitText,
                                        &result.bestEstimateText,
                                        &result.bestEstimateUncertaintyText,
                                        &result.coverageLowerText,
                                        &result.coverageUpperText};
    constexpr std::size_t ResultCells = std::size(ResultColumns) + std::size(LimitResultColumns);
    std::size_t cellBytes = error.size();
    for (const std::string_view cell : cells) cellBytes += cell.size();
    for (const std::string* text : texts) cellBytes += text->size();
    const std::size_t cellCount = header.size() + cells.size() + ResultCells + 1;
    const std::size_t most = CsvCellWriter::MostBytes(cellBytes) + cellCount * 4 + lineEnd.size();

    const std::size_t from = output.Size();
    char* out = output.Reserve(most);
    const char delimiter = reader.Delimiter();
    const CsvCellWriter& writer = *cellWriter;
    // Each cell is followed by the delimiter; the last one gives way to the
    // line end.
    const auto put = [&](std::string_view cell) {
        out = writer.Write(out, cell, false);
        *out++ = delimiter;
    };
    const auto carry = [&](std::string_view cell) {
        out = writer.Write(out, cell, NeedsDefusing(cell, decimalSeparator));
        *out++ = delimiter;
    };
    const std::size_t carried = std::min(header.size(), cells.size());
    for (std::size_t at = 0; at < carried; ++at) {
        if (!rewritten[at]) carry(cells[at]);
    }
    for (std::size_t at = carried; at < header.size(); ++at) {
        if (!rewritten[at]) *out++ = delimiter;  // an empty cell
    }
    if (error.empty()) {
        for (std::size_t at = 0; at < std::size(ResultColumns) - 1; ++at) put(*texts[at]);
        if (withLimits) {
            for (std::size_t at = std::size(ResultColumns) - 1; at < std::size(texts); ++at) {
                put(*texts[at]);
            }
        }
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
    Wrote(from);
}

}  // namespace radon
