/*
 * Turns a CSV sheet into a results sheet as a stream: bytes come in through Feed in pieces of any
 * size, and the input's cells plus the result columns leave through a sink. Feed holds bytes back
 * until the header line is complete, since that line settles the delimiter. After that TakeByte
 * splits cells with a small state machine, and EndRecord takes the first record as the header and
 * evaluates the rest. State carries it all between calls; Finish must follow the last Feed, as it
 * ends an open record and sends the remaining output. A bad row becomes an error cell, while a
 * broken sheet throws ESheetError.
 */
#include "calculation/sample_sheet.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <variant>

#include "calculation/messages.h"
#include "calculation/number_text.h"
#include "calculation/sample_evaluation.h"
#include "calculation/sample_time.h"
#include "configuration/configuration_texts.h"

namespace radon {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Results are handed to the sink in pieces of about this size.
constexpr std::size_t SinkPieceBytes = std::size_t{64} << 10;
// Configuration files already read, by name; a sheet names a handful.
constexpr std::size_t ConfigurationCacheLimit = 64;

// The columns the evaluation reads, in the order of this table.
enum Column : std::size_t {
    // The order carries meaning: the entries before ConfigurationColumn are required in the
    // header, and those from UAirConcentrationColumn on are the uncertainty inputs. A new column
    // has to go into the right stretch.
    SampleColumn,
    WaterVolumeColumn,
    AirVolumeColumn,
    CorrectionColumn,
    WaterTemperatureColumn,
    AirConcentrationColumn,
    ConfigurationColumn,
    SampledAtColumn,
    AnalysedAtColumn,
    UAirConcentrationColumn,
    UWaterVolumeColumn,
    UAirVolumeColumn,
    UWaterTemperatureColumn,
    UCorrectionColumn,
    ColumnCount
};
// Indexed by Column, so both lists must change together; a name left off the end would leave a
// null pointer for ReadHeader to compare with. The names are in lower case because ReadHeader
// lowers the sheet's own first.
constexpr std::array<const char*, ColumnCount> ColumnNames = {
    "sample",
    "water_volume_ml",
    "air_volume_ml",
    "correction",
    "water_temperature_c",
    "displayed_concentration_bq_m3",
    "configuration",
    "sampled_at",
    "analysed_at",
    "u_displayed_concentration_bq_m3",
    "u_water_volume_ml",
    "u_air_volume_ml",
    "u_water_temperature_c",
    "u_correction",
};
constexpr std::size_t RequiredColumns = ConfigurationColumn;  // the first six
constexpr std::size_t FirstUncertaintyColumn = UAirConcentrationColumn;

// Strips spaces and tabs only, so a no-break space counts as content. The result points into
// `text` and must not outlive it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& character : lower) {
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    }
    return lower;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // For a longer sequence Utf8CodePointAt has to move `at` past the character itself, as the
        // loop has no step of its own.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
        } else if (!Utf8CodePointAt(text, at)) {
            return false;
        }
    }
    return true;
}

// The cells of one record in UTF-8: as they are when the whole record is
// valid UTF-8, read as Windows-1252 otherwise.
void DecodeRecord(std::vector<std::string>& cells) {
    // One invalid cell converts the whole record, valid cells included, so that a record is read
    // in one encoding. Decoding after the split works because delimiters, quotes and line ends are
    // the same single bytes in both encodings.
    for (const std::string& cell : cells) {
        if (!IsUtf8(cell)) {
            for (std::string& each : cells) each = Utf8FromWindows1252(each);
            return;
        }
    }
}

// The header line's delimiter: ";" when one stands outside quotes.
char DelimiterOf(std::string_view headerLine) {
    // A semicolon inside quotes is text: `sample,"a;b"` gives ','. A doubled quote flips the flag
    // twice and so changes nothing. A header with neither delimiter also gives ','.
    bool inQuotes = false;
    for (const char byte : headerLine) {
        if (byte == '"') inQuotes = !inQuotes;
        if (!inQuotes && byte == ';') return ';';
    }
    return ',';
}

}  // namespace

struct SheetEvaluator::State {
    SheetOptions options;
    ConfigurationSource configurations;
    ResultSink sink;

    // Before the header line is complete its bytes wait here, until the
    // delimiter is known.
    bool delimiterKnown = false;
    std::string pending;
    // How far the search for the header's end has come in `pending`, and whether it stands within
    // quotes there, so that a further piece resumes the scan instead of repeating it.
    std::size_t headerScanned = 0;
    bool headerScanInQuotes = false;
    char delimiter = ',';
    bool byteOrderMarkChecked = false;
    bool byteOrderMark = false;

    // The record being read.
    enum class CellState { Start, Unquoted, Quoted, QuoteInQuoted };
    // QuoteInQuoted means a quote was just met inside a quoted cell: the next byte decides whether
    // it closed the cell or was the first of a doubled pair.
    CellState cellState = CellState::Start;
    bool afterCarriageReturn = false;
    std::vector<std::string> cells;
    std::string cell;
    std::size_t recordBytes = 0;
    std::size_t line = 1, recordLine = 1;

    // The header, once read.
    bool headerRead = false;
    std::vector<std::string> header;
    // The position of a known column in the sheet, empty where the header lacks it.
    std::array<std::optional<std::size_t>, ColumnCount> columns{};
    bool withUncertainty = false;
    std::array<bool, ColumnCount> columnUsed{};
    std::string lineEnd = "\n";
    char decimalSeparator = '.';

    // Holds a configuration's texts, or the message of the read that failed.
    std::map<std::string, std::variant<ConfigurationTexts, std::string>> configurationCache;
    std::string output;
    SheetSummary summary;
    std::vector<SheetRow> rows;

    void Write(const std::vector<std::string>& record) {
        output += CsvRecord(record, delimiter, lineEnd);
        // A piece may run past the limit by part of a record, as records are not split between
        // pieces.
        if (output.size() >= SinkPieceBytes) Flush();
    }
    void Flush() {
        if (!output.empty()) sink(output);
        output.clear();
    }

    void Take(std::string_view bytes);
    void TakeByte(char byte);
    void EndRecord(bool byCarriageReturn);
    void ReadHeader(bool byCarriageReturn);
    void EvaluateRow();
    const ConfigurationTexts& ConfigurationOf(const std::string& name);
};

void SheetEvaluator::State::Take(std::string_view bytes) {
    for (const char byte : bytes) TakeByte(byte);
}

void SheetEvaluator::State::TakeByte(char byte) {
    // The LF may arrive in a later piece than its CR, so the CR is remembered in a flag. Returning
    // here, before any counting, makes CR LF one line end.
    if (afterCarriageReturn) {
        afterCarriageReturn = false;
        if (byte == '\n') return;  // the LF of a CR LF
    }
    // Checked before the byte is stored, so an unclosed quote cannot gather the rest of a long
    // sheet into one cell.
    if (++recordBytes > MaxRecordBytes) {
        throw ESheetError(recordLine, RecordTooLongMessage);
    }
    switch (cellState) {
        case CellState::Start:
            // A quote opens a quoted cell only as its first byte; in `ab"c` it is ordinary text.
            if (byte == '"') {
                cellState = CellState::Quoted;
                return;
            }
            break;
        case CellState::Unquoted:
            break;
        case CellState::Quoted:
            if (byte == '"') {
                cellState = CellState::QuoteInQuoted;
            } else {
                if (byte == '\n') ++line;
                cell += byte;
            }
            return;
        case CellState::QuoteInQuoted:
            if (byte == '"') {  // a doubled quote stands for one
                cell += byte;
                cellState = CellState::Quoted;
                return;
            }
            // The quote before this byte closed the cell, so the byte is handled below like one
            // after unquoted text.
            break;
    }
    if (byte == delimiter) {
        cells.push_back(std::move(cell));
        cell.clear();
        cellState = CellState::Start;
    } else if (byte == '\r' || byte == '\n') {
        // Advanced before EndRecord, which takes the next record's starting line from it.
        ++line;
        afterCarriageReturn = byte == '\r';
        EndRecord(byte == '\r');
    } else {
        // Text after a closing quote, or a quote inside an unquoted cell, is
        // kept as it stands: spreadsheets read such cells the same way.
        cell += byte;
        cellState = CellState::Unquoted;
    }
}

void SheetEvaluator::State::EndRecord(bool byCarriageReturn) {
    // The last cell has no delimiter behind it, so it is added here.
    cells.push_back(std::move(cell));
    cell.clear();
    cellState = CellState::Start;
    DecodeRecord(cells);
    if (!headerRead) {
        ReadHeader(byCarriageReturn);
    } else {
        bool empty = true;
        // A record of blank cells, such as an empty line or `;;;`, is neither written nor counted.
        // The header gets no such pass: a sheet that starts with an empty line fails for its
        // missing columns.
        for (const std::string& each : cells) empty = empty && Trimmed(each).empty();
        if (!empty) EvaluateRow();
    }
    cells.clear();
    recordBytes = 0;
    recordLine = line;
}

// Finds the known columns, whatever their order, then fixes the line end, decimal separator and
// uncertainty setting that later rows rely on. `headerRead` is set only after the checks have
// passed.
void SheetEvaluator::State::ReadHeader(bool byCarriageReturn) {
    header = cells;
    for (std::size_t at = 0; at < header.size(); ++at) {
        const std::string name = LowerAscii(Trimmed(header[at]));
        for (std::size_t column = 0; column < ColumnCount; ++column) {
            if (name != ColumnNames[column]) continue;
            // Only columns the evaluation reads must be unique; others pass through to the results
            // even when repeated.
            if (columns[column]) {
                throw ESheetError(recordLine, RepeatedColumnMessage(name));
            }
            columns[column] = at;
        }
    }
    std::string missing;
    std::size_t missingCount = 0;
    for (std::size_t column = 0; column < RequiredColumns; ++column) {
        if (columns[column]) continue;
        // Builds a list such as `'water_volume_ml', 'correction'`, so that one message names every
        // missing column.
        missing += (missing.empty() ? "'" : ", '") + std::string(ColumnNames[column]) + "'";
        ++missingCount;
    }
    if (missingCount == 1) throw ESheetError(recordLine, MissingColumnMessage(missing));
    if (missingCount > 1) throw ESheetError(recordLine, MissingColumnsMessage(missing));

    // The presence of one such column switches uncertainty on for the whole sheet, even when its
    // cells are blank.
    for (std::size_t column = FirstUncertaintyColumn; column < ColumnCount; ++column) {
        withUncertainty = withUncertainty || columns[column].has_value();
    }
    // Decided when the CR arrives, before a following LF is seen, so a sheet with bare CR line
    // ends gets CR LF results.
    lineEnd = byCarriageReturn ? "\r\n" : "\n";
    decimalSeparator = options.decimalSeparator.value_or(delimiter == ';' ? ',' : '.');
    summary.decimalSeparator = decimalSeparator;
    summary.decayColumns = columns[SampledAtColumn] && columns[AnalysedAtColumn];
    headerRead = true;

    if (byteOrderMark) output += ByteOrderMark;
    std::vector<std::string> names = header;
    for (const char* result : ResultColumns) names.emplace_back(result);
    Write(names);
}

// The reference points into the cache and holds only until the next call, which may clear it.
// Failures are kept too, so further rows naming a bad file get the same message without another
// read. The texts are made with the sheet's decimal separator, so the header must be read first.
const ConfigurationTexts& SheetEvaluator::State::ConfigurationOf(const std::string& name) {
    auto found = configurationCache.find(name);
    if (found == configurationCache.end()) {
        if (configurationCache.size() >= ConfigurationCacheLimit) configurationCache.clear();
        std::variant<ConfigurationTexts, std::string> entry;
        try {
            entry = TextsFromRecord(configurations(name), decimalSeparator);
        } catch (const Exception& error) {
            entry = ConfigurationFileMessage(name, error.what());
        }
        found = configurationCache.emplace(name, std::move(entry)).first;
    }
    if (const auto* message = std::get_if<std::string>(&found->second)) throw Exception(*message);
    return std::get<ConfigurationTexts>(found->second);
}

void SheetEvaluator::State::EvaluateRow() {
    const auto cellOf = [&](Column column) -> std::string {
        // A row may have fewer cells than the header; the missing ones read as empty.
        if (!columns[column] || *columns[column] >= cells.size()) return {};
        return cells[*columns[column]];
    };
    SheetRow row;
    row.line = recordLine;
    row.sample = cellOf(SampleColumn);
    row.sampledAt = cellOf(SampledAtColumn);
    row.analysedAt = cellOf(AnalysedAtColumn);

    SampleResult result;
    try {
        // Typically an unquoted decimal comma: with ',' as the delimiter, `1,5` becomes two cells
        // and shifts everything after it.
        if (cells.size() > header.size()) {
            throw Exception(TooManyCellsMessage);
        }
        SampleInputs inputs;
        inputs.texts.waterVolume = cellOf(WaterVolumeColumn);
        inputs.texts.airVolume = cellOf(AirVolumeColumn);
        inputs.texts.correction = cellOf(CorrectionColumn);
        inputs.texts.waterTemperature = cellOf(WaterTemperatureColumn);
        inputs.texts.airConcentration = cellOf(AirConcentrationColumn);
        // The trimmed view points into a temporary, so it is copied into a string within the same
        // statement.
        if (const std::string name(Trimmed(cellOf(ConfigurationColumn))); !name.empty()) {
            const ConfigurationTexts& configuration = ConfigurationOf(name);
            const auto fill = [](std::string& text, const std::string& from) {
                // The row's own cell wins and the configuration fills blanks. A configuration that
                // cannot be read fails the row even when all three cells are given.
                if (Trimmed(text).empty()) text = from;
            };
            fill(inputs.texts.waterVolume, configuration.WaterVolume);
            fill(inputs.texts.airVolume, configuration.AirVolume);
            fill(inputs.texts.correction, configuration.Correction);
        }
        if (!Trimmed(row.sampledAt).empty()) inputs.sampledAt = ReadSampleTime(row.sampledAt);
        if (!Trimmed(row.analysedAt).empty()) inputs.analysedAt = ReadSampleTime(row.analysedAt);
        inputs.withUncertainty = withUncertainty;
        inputs.uAirConcentration = cellOf(UAirConcentrationColumn);
        inputs.uWaterVolume = cellOf(UWaterVolumeColumn);
        inputs.uAirVolume = cellOf(UAirVolumeColumn);
        inputs.uWaterTemperature = cellOf(UWaterTemperatureColumn);
        inputs.uCorrection = cellOf(UCorrectionColumn);
        // Marked before the evaluation, so a row that fails in EvaluateSample still counts its
        // uncertainty inputs as used, while one that failed earlier does not.
        for (std::size_t column = FirstUncertaintyColumn; column < ColumnCount; ++column) {
            if (!Trimmed(cellOf(static_cast<Column>(column))).empty()) columnUsed[column] = true;
        }
        result = EvaluateSample(inputs, decimalSeparator);
    } catch (const Exception& error) {
        row.error = WithFullStop(error.what());
    }

    std::vector<std::string> record = cells;
    // Short rows are padded to the header's width and results go in at that position, so they stay
    // under their names. With 9 header cells and 11 in the row, results start at index 9 and the
    // two surplus cells follow the error column.
    record.resize(std::max(record.size(), header.size()));
    if (row.error.empty()) {
        // The order must match ResultColumns, whose names head these cells and whose last one is
        // the error.
        record.insert(record.begin() + static_cast<std::ptrdiff_t>(header.size()),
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
        failed.back() = row.error;
        record.insert(record.begin() + static_cast<std::ptrdiff_t>(header.size()), failed.begin(),
                      failed.end());
        ++summary.failedRows;
    }
    ++summary.rows;
    Write(record);
    // Kept on request only, as the rows would otherwise grow with the sheet.
    if (options.keepRows) rows.push_back(std::move(row));
}

SheetEvaluator::SheetEvaluator(SheetOptions options, ConfigurationSource configurations,
                               ResultSink sink)
    : state_(std::make_unique<State>()) {
    state_->options = options;
    state_->configurations = std::move(configurations);
    state_->sink = std::move(sink);
}

// Defined here because unique_ptr needs the complete State to delete it.
SheetEvaluator::~SheetEvaluator() = default;

void SheetEvaluator::Feed(std::string_view bytes) {
    State& s = *state_;
    if (s.delimiterKnown) return s.Take(bytes);

    // The header line decides the delimiter, so it is gathered whole first.
    s.pending += bytes;
    // One or two bytes can still turn into the mark, so the decision waits; an empty first piece
    // waits as well.
    if (s.pending.size() < ByteOrderMark.size() &&
        ByteOrderMark.substr(0, s.pending.size()) == s.pending) {
        return;  // maybe the start of a byte-order mark
    }
    if (!s.byteOrderMarkChecked) {
        s.byteOrderMarkChecked = true;
        s.byteOrderMark = s.pending.starts_with(ByteOrderMark);
        if (s.byteOrderMark) s.pending.erase(0, ByteOrderMark.size());
    }
    for (; s.headerScanned < s.pending.size(); ++s.headerScanned) {
        const char byte = s.pending[s.headerScanned];
        if (byte == '"') s.headerScanInQuotes = !s.headerScanInQuotes;
        if (!s.headerScanInQuotes && (byte == '\r' || byte == '\n')) break;
    }
    if (s.headerScanned == s.pending.size()) {
        // Bounds `pending` for input whose first line does not end.
        if (s.pending.size() > MaxRecordBytes) throw ESheetError(1, RecordTooLongMessage);
        return;
    }
    s.delimiter = DelimiterOf(std::string_view(s.pending).substr(0, s.headerScanned));
    s.delimiterKnown = true;
    // This may already hold rows behind the header line; Take reads them along with it.
    std::string header = std::move(s.pending);
    s.pending.clear();
    s.Take(header);
}

void SheetEvaluator::Finish() {
    State& s = *state_;
    // No line end outside quotes was met, so whatever was gathered is the header.
    if (!s.delimiterKnown) {
        if (!s.byteOrderMarkChecked && s.pending.starts_with(ByteOrderMark)) {
            s.byteOrderMark = true;
            s.pending.erase(0, ByteOrderMark.size());
        }
        s.delimiter = DelimiterOf(s.pending);
        s.delimiterKnown = true;
        std::string header = std::move(s.pending);
        s.pending.clear();
        s.Take(header);
    }
    if (s.cellState == State::CellState::Quoted) {
        throw ESheetError(s.recordLine, UnclosedQuoteMessage);
    }
    // A last line without a line end is still open here. After `a,` the state is Start but `cells`
    // holds one entry, so the empty last cell is kept; after a final line end both are empty and
    // nothing is added.
    if (s.cellState != State::CellState::Start || !s.cells.empty()) s.EndRecord(false);
    if (!s.headerRead) throw ESheetError(1, EmptySheetMessage);
    s.Flush();
}

const SheetSummary& SheetEvaluator::Summary() const {
    // Rebuilds the list on each call, so repeated calls do not add names twice.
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
    // Copied, because the evaluator and its State end with this function.
    results.summary = evaluator.Summary();
    results.rows = evaluator.Rows();
    return results;
}

// Quotes a cell only where reading it back would need it, or where an outer space could be lost:
// `a"b` becomes `"a""b"`, and `1,5` is quoted with ',' as the delimiter but not with ';'.
std::string CsvRecord(const std::vector<std::string>& cells, char delimiter,
                      std::string_view lineEnd) {
    std::string record;
    for (std::size_t at = 0; at < cells.size(); ++at) {
        if (at > 0) record += delimiter;
        const std::string& cell = cells[at];
        const bool quoted =
            cell.find_first_of(std::string{delimiter, '"', '\r', '\n'}) != std::string::npos ||
            (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
        if (!quoted) {
            record += cell;
            continue;
        }
        record += '"';
        for (const char character : cell) {
            if (character == '"') record += '"';
            record += character;
        }
        record += '"';
    }
    record += lineEnd;
    return record;
}

std::string ConfigurationListingHeader() {
    return CsvRecord(
        {"file", "water_volume_ml", "air_volume_ml", "correction", "description", "error"}, ',',
        "\n");
}

// Uses ',' between cells and '.' in numbers whatever the locale, so that listings from different
// machines agree. An exception from TextsFromRecord passes to the caller.
std::string ConfigurationListingRow(const std::string& name, const TConfigurationRecord& record) {
    const ConfigurationTexts texts = TextsFromRecord(record, '.');
    return CsvRecord(
        {name, texts.WaterVolume, texts.AirVolume, texts.Correction, texts.Description, ""}, ',',
        "\n");
}

std::string ConfigurationListingFailure(const std::string& name, const std::string& message) {
    // The four empty cells keep the message under "error", the sixth name of the listing's header.
    return CsvRecord({name, "", "", "", "", WithFullStop(message)}, ',', "\n");
}

}  // namespace radon
