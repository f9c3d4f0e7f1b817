#include "sheets/sample_sheet.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <variant>

#include "arithmetic/number_text.h"
#include "configuration/configuration_record.h"
#include "configuration/configuration_texts.h"
#include "sheets/cell_text.h"
#include "sheets/csv_record.h"
#include "sheets/messages.h"
#include "sheets/plausibility.h"
#include "sheets/sample_evaluation.h"
#include "sheets/sample_time.h"
#include "sheets/sheet_columns.h"

namespace radon {

namespace {

// Results are handed to the sink in pieces of about this size.
constexpr std::size_t SinkPieceBytes = std::size_t{64} << 10;
// The cells a row may have beyond the header's that are carried to the
// results after its error.
constexpr std::size_t MaxCarriedExtraCells = 16;
// Results beyond ASCII held back while the sheet's encoding is not yet known.
constexpr std::size_t HeldResultBytes = std::size_t{1} << 20;
// Configuration files already read, by name; a sheet names a handful.
constexpr std::size_t ConfigurationCacheLimit = 64;

}  // namespace

struct SheetEvaluator::State {
    explicit State(SheetOptions givenOptions, ConfigurationSource givenConfigurations,
                   ResultSink givenSink)
        : options(givenOptions),
          configurations(std::move(givenConfigurations)),
          sink(std::move(givenSink)),
          reader([this](CsvRecordRead record) { TakeRecord(record); }) {}

    SheetOptions options;
    ConfigurationSource configurations;
    ResultSink sink;
    CsvReader reader;

    // The header, once read.
    bool headerRead = false;
    std::vector<std::string> header;
    // The header's columns the results write afresh (a results file
    // evaluated again): left out where they stand.
    std::vector<bool> rewritten;
    std::array<std::optional<std::size_t>, ColumnCount> columns{};
    bool withUncertainty = false;
    std::array<bool, ColumnCount> columnUsed{};
    std::string lineEnd = "\n";
    char decimalSeparator = '.';

    std::map<std::string, std::variant<ConfigurationTexts, std::string>> configurationCache;
    std::string output;
    SheetSummary summary;
    std::vector<SheetRow> rows;

    void Write(const std::vector<std::string>& record) {
        const std::size_t from = output.size();
        output += CsvRecord(record, reader.Delimiter(), lineEnd);
        for (std::size_t at = from; at < output.size() && !outputHasNonAscii; ++at) {
            outputHasNonAscii = static_cast<unsigned char>(output[at]) >= 0x80;
        }
        if (output.size() >= SinkPieceBytes) Flush();
    }
    // The results are written in the sheet's encoding. Until a record shows
    // it (the first one beyond ASCII), results that are ASCII alone read the
    // same either way and go out; once a text beyond ASCII waits (a German
    // message), the results wait with it, up to HeldResultBytes, beyond
    // which the sheet is taken as UTF-8.
    TextEncoding encoding = TextEncoding::Ascii;
    bool outputHasNonAscii = false;

    void Flush(bool atEnd = false) {
        if (output.empty()) return;
        if (encoding == TextEncoding::Ascii && outputHasNonAscii) {
            if (!atEnd && output.size() < HeldResultBytes) return;
            encoding = TextEncoding::Utf8;
        }
        sink(encoding == TextEncoding::Windows1252 ? Windows1252FromUtf8(output) : output);
        output.clear();
        outputHasNonAscii = false;
    }

    void TakeRecord(const CsvRecordRead& record);
    void ReadHeader(const CsvRecordRead& record);
    void EvaluateRow(const CsvRecordRead& record);
    const ConfigurationTexts& ConfigurationOf(const std::string& name);

    // A column's name as the header wrote it, for a row's message.
    std::string ColumnName(Column column) const {
        return columns[column] ? std::string(TrimmedCell(header[*columns[column]]))
                               : std::string(ColumnNames[column]);
    }
    // Runs `read` on a cell of `column`; what it throws is named by the
    // column.
    template <typename Read>
    void InColumn(Column column, Read&& read) const {
        try {
            read();
        } catch (const Exception& error) {
            throw Exception(ColumnMessage(ColumnName(column), error.what()));
        }
    }
};

void SheetEvaluator::State::TakeRecord(const CsvRecordRead& record) {
    if (encoding == TextEncoding::Ascii) {
        encoding = reader.HasByteOrderMark() ? TextEncoding::Utf8 : record.encoding;
    }
    if (!headerRead) return ReadHeader(record);
    for (const std::string& cell : record.cells) {
        if (!TrimmedCell(cell).empty()) return EvaluateRow(record);
    }
}

void SheetEvaluator::State::ReadHeader(const CsvRecordRead& record) {
    header = record.cells;
    rewritten.assign(header.size(), false);
    for (std::size_t at = 0; at < header.size(); ++at) {
        const std::string name = LowerAscii(TrimmedCell(header[at]));
        for (const char* result : ResultColumns) {
            if (name == result) rewritten[at] = true;
        }
        for (std::size_t column = 0; column < ColumnCount; ++column) {
            if (name != ColumnNames[column]) continue;
            if (columns[column]) {
                throw ESheetError(record.line, RepeatedColumnMessage(name));
            }
            columns[column] = at;
        }
    }
    std::string missing;
    std::size_t missingCount = 0;
    for (std::size_t column = 0; column < RequiredColumns; ++column) {
        if (columns[column]) continue;
        missing += (missing.empty() ? "'" : ", '") + std::string(ColumnNames[column]) + "'";
        ++missingCount;
    }
    if (missingCount == 1) throw ESheetError(record.line, MissingColumnMessage(missing));
    if (missingCount > 1) throw ESheetError(record.line, MissingColumnsMessage(missing));

    for (std::size_t column = FirstUncertaintyColumn; column < ColumnCount; ++column) {
        withUncertainty = withUncertainty || columns[column].has_value();
    }
    // A row's cells beyond the header's are carried after `error`, a few
    // of them: enough to see what slipped, never a row of millions.
    reader.LimitCells(header.size() + MaxCarriedExtraCells);
    lineEnd = record.endedByCarriageReturn ? "\r\n" : "\n";
    decimalSeparator = options.decimalSeparator.value_or(reader.Delimiter() == ';' ? ',' : '.');
    summary.decimalSeparator = decimalSeparator;
    summary.decayColumns = columns[SampledAtColumn] && columns[AnalysedAtColumn];
    headerRead = true;

    if (reader.HasByteOrderMark()) output += Utf8ByteOrderMark;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < header.size(); ++at) {
        if (!rewritten[at]) names.push_back(Defused(header[at], decimalSeparator));
    }
    for (const char* result : ResultColumns) names.emplace_back(result);
    Write(names);
}

const ConfigurationTexts& SheetEvaluator::State::ConfigurationOf(const std::string& name) {
    auto found = configurationCache.find(name);
    if (found == configurationCache.end()) {
        if (configurationCache.size() >= ConfigurationCacheLimit) configurationCache.clear();
        std::variant<ConfigurationTexts, std::string> entry;
        try {
            const TConfigurationRecord record = configurations(name);
            if (!IsPlausibleConfiguration(record)) throw Exception(NotAConfigurationMessage);
            entry = TextsFromRecord(record, decimalSeparator);
        } catch (const Exception& error) {
            entry = FileMessage(name, error.what());
        }
        found = configurationCache.emplace(name, std::move(entry)).first;
    }
    if (const auto* message = std::get_if<std::string>(&found->second)) throw Exception(*message);
    return std::get<ConfigurationTexts>(found->second);
}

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
        row.waterConcentration = result.waterConcentration;
        row.decayCorrected = result.decayCorrected;
        row.withUncertainty = result.withUncertainty;
        row.concentration = result.concentration.ToDouble();
        row.expandedUncertainty = result.expandedUncertainty.ToDouble();
        row.picocuriesPerLitre = result.picocuriesPerLitre.ToDouble();
    } else {
        std::vector<std::string> failed(std::size(ResultColumns));
        // The message quotes what the sheet held (a configuration's name
        // comes first): a formula there must not run either.
        failed.back() = Defused(row.error, decimalSeparator);
        record.insert(record.begin() + resultsAt, failed.begin(), failed.end());
        ++summary.failedRows;
    }
    ++summary.rows;
    Write(record);
    if (options.keepRows && rows.size() < MaxReportSamples) rows.push_back(std::move(row));
}

SheetEvaluator::SheetEvaluator(SheetOptions options, ConfigurationSource configurations,
                               ResultSink sink)
    : state_(std::make_unique<State>(options, std::move(configurations), std::move(sink))) {}

SheetEvaluator::~SheetEvaluator() = default;

void SheetEvaluator::Feed(std::string_view bytes) { state_->reader.Feed(bytes); }

void SheetEvaluator::Finish() {
    state_->reader.Finish();
    if (!state_->headerRead) throw ESheetError(1, EmptySheetMessage);
    state_->Flush(true);
}

const SheetSummary& SheetEvaluator::Summary() const {
    SheetSummary& summary = state_->summary;
    summary.uncertainInputs.clear();
    for (std::size_t column = FirstUncertaintyColumn; column < ColumnCount; ++column) {
        if (state_->columnUsed[column]) summary.uncertainInputs.emplace_back(ColumnNames[column]);
    }
    return summary;
}

const std::vector<SheetRow>& SheetEvaluator::Rows() const { return state_->rows; }

SheetResults EvaluateSheet(std::string_view sheet, const SheetOptions& options,
                           const ConfigurationSource& configurations) {
    SheetResults results;
    SheetEvaluator evaluator(options, configurations,
                             [&](std::string_view bytes) { results.results += bytes; });
    evaluator.Feed(sheet);
    evaluator.Finish();
    results.summary = evaluator.Summary();
    results.rows = evaluator.Rows();
    return results;
}

}  // namespace radon
