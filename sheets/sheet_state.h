#pragma once

// What a SheetEvaluator keeps while a sheet streams through it: shared by
// the reading of the header (sample_sheet.cpp) and of each row
// (sheet_row.cpp).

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
#include "sheets/sample_sheet.h"
#include "sheets/sample_time.h"
#include "sheets/sheet_columns.h"

namespace radon {

// Results are handed to the sink in pieces of about this size.
inline constexpr std::size_t SinkPieceBytes = std::size_t{64} << 10;
// The cells a row may have beyond the header's that are carried to the
// results after its error.
inline constexpr std::size_t MaxCarriedExtraCells = 16;
// Results beyond ASCII held back while the sheet's encoding is not yet known.
inline constexpr std::size_t HeldResultBytes = std::size_t{1} << 20;
// Configuration files already read, by name; a sheet names a handful.
inline constexpr std::size_t ConfigurationCacheLimit = 64;

struct SheetEvaluator::State {
    explicit State(SheetOptions givenOptions, ConfigurationSource givenConfigurations,
                   ResultSink givenSink)
        : options(std::move(givenOptions)),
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
    // Where SheetOptions::reportColumns stand in the header.
    std::vector<std::size_t> reportColumnsAt;
    std::array<std::optional<std::size_t>, ColumnCount> columns{};
    bool withUncertainty = false, withLimits = false;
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

}  // namespace radon
