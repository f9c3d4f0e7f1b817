/*
 * Turns a CSV sheet into a results sheet, record by record, and passes the output to a sink. The
 * first record is the header: it fixes the columns, the separators and which columns are
 * rewritten, and everything later relies on that. Further records are evaluated directly or, with
 * several jobs, collected in pieces that are merged in order. Callers feed bytes in any number of
 * calls and must then call Finish, which completes the last pieces and flushes; EvaluateSheet does
 * all this for a sheet held in memory.
 */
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
#include "sheets/sheet_file_kind.h"
#include "sheets/sheet_state.h"

namespace radon {

void SheetEvaluator::State::TakeRecord(const CsvRecordRead& record) {
    // A record of nothing but separators and spaces counts as blank, as does one without cells.
    // Only rows are skipped for it: a blank first record is still read as the header.
    const bool blank = std::all_of(record.cells.begin(), record.cells.end(),
                                   [](std::string_view cell) { return TrimmedCell(cell).empty(); });
    // In pieces the encoding follows the records as they are merged.
    if (pieces && headerRead) return TakePieceRecord(record, blank);
    // Ascii stands for undecided, so each record may still settle the encoding until one does. A
    // byte order mark settles it as UTF-8 even if all the text is plain ASCII.
    if (encoding == TextEncoding::Ascii) {
        encoding = reader.HasByteOrderMark() ? TextEncoding::Utf8 : record.encoding;
    }
    if (!headerRead) return ReadHeader(record);
    if (!blank) EvaluateRow(record);
}

// The header is stored first because both searches read it, and FindColumns must fill `columns`
// before the loops below ask which ones are present.
void SheetEvaluator::State::ReadHeader(const CsvRecordRead& record) {
    header.assign(record.cells.begin(), record.cells.end());
    FindColumns(record.line);
    FindReportColumns(record.line);
    // The lists hold pointers to the entries of SheetColumns, in that table's order and not the
    // sheet's.
    for (const SheetColumn& column : SheetColumns) {
        if (!columns[column.column]) continue;
        if (column.reading == CellReading::Number) numberColumns.push_back(&column);
        if (column.reading == CellReading::Time) timeColumns.push_back(&column);
        if (column.reading == CellReading::Uncertainty) uncertaintyColumns.push_back(&column);
    }
    withUncertainty = !uncertaintyColumns.empty();
    // One limit column is enough to switch the limit results on.
    for (const Column column : LimitColumns) {
        withLimits = withLimits || columns[column].has_value();
    }
    // The columns the results write afresh; the limits' only where they are
    // written, so a sheet without limits keeps a column of that name.
    rewritten.assign(header.size(), false);
    // Marks the sheet's own columns that bear a result's name, so that a results file fed in again
    // gets fresh values instead of a second column of the same name.
    for (std::size_t at = 0; at < header.size(); ++at) {
        const std::string name = LowerAscii(TrimmedCell(header[at]));
        for (const char* result : ResultColumns) {
            if (name == result) rewritten[at] = true;
        }
        for (const char* result : LimitResultColumns) {
            if (withLimits && name == result) rewritten[at] = true;
        }
    }
    carriesEveryColumn = std::find(rewritten.begin(), rewritten.end(), true) == rewritten.end();
    // A row's cells beyond the header's are carried after `error`, a few
    // of them: enough to see what slipped, never a row of millions.
    reader.LimitCells(header.size() + MaxCarriedExtraCells);
    // The results take their line ends from the header record, whatever later records use.
    lineEnd = record.endedByCarriageReturn ? "\r\n" : "\n";
    delimiter = reader.Delimiter();
    cellWriter.emplace(delimiter);
    // Without an explicit option, a semicolon sheet is read with decimal commas and any other
    // delimiter with decimal points.
    decimalSeparator = options.decimalSeparator.value_or(reader.Delimiter() == ';' ? ',' : '.');
    summary.decimalSeparator = decimalSeparator;
    summary.decayColumns = columns[SampledAtColumn] && columns[AnalysedAtColumn];
    summary.limitColumns = withLimits;
    summary.locationColumn = columns[LocationColumn].has_value();
    summary.backgroundColumn = columns[BackgroundColumn].has_value();
    // Set only after the column checks, which throw, so a refused header never counts as read.
    // WriteResultsHeader comes next because it needs the separators, `rewritten` and `withLimits`
    // from above.
    headerRead = true;
    WriteResultsHeader();
#ifndef __EMSCRIPTEN__
    // A report keeps its rows, and eachRow wants them in order: one job.
    // (The warnings are told, and a sample name repeated across pieces
    // found, as the pieces are merged in the sheet's order.)
    if (options.jobs > 1 && !options.keepRows && !options.eachRow) {
        // TakeRecord sends rows to the pieces as soon as these exist, so they are created last,
        // once the header's settings are complete.
        pieces.emplace(options.jobs);
    }
#endif
}

// Matches header cells to known columns, ignoring ASCII case and surrounding spaces. Unknown names
// are passed over; a known name that appears twice is an error, since it would be unclear which
// cell counts.
void SheetEvaluator::State::FindColumns(std::size_t line) {
    for (std::size_t at = 0; at < header.size(); ++at) {
        const std::string name = LowerAscii(TrimmedCell(header[at]));
        for (const SheetColumn& column : SheetColumns) {
            if (name != column.name) continue;
            if (columns[column.column]) {
                throw ESheetError(line, RepeatedColumnMessage(name));
            }
            columns[column.column] = at;
        }
    }
    std::string missing;
    std::size_t missingCount = 0;
    for (const SheetColumn& column : SheetColumns) {
        if (!column.required || columns[column.column]) continue;
        missing += (missing.empty() ? "'" : ", '") + std::string(column.name) + "'";
        ++missingCount;
    }
    if (missingCount > 0) {
        // A file that is no CSV sheet is named for what it is.
        std::string joined;
        // The cells are joined with commas whatever the delimiter was, just to recognise the kind
        // of file. This happens only once a required column is missing, so a sheet that has them
        // all is never refused for its looks.
        for (const std::string& cell : header) joined += (joined.empty() ? "" : ",") + cell;
        const std::string notCsv = SheetFileKindMessage(SheetFileKindOf(joined));
        if (!notCsv.empty()) throw ESheetError(line, notCsv);
    }
    if (missingCount == 1) throw ESheetError(line, MissingColumnMessage(missing));
    if (missingCount > 1) throw ESheetError(line, MissingColumnsMessage(missing));
}

void SheetEvaluator::State::FindReportColumns(std::size_t line) {
    for (const std::string& wanted : options.reportColumns) {
        const std::string name = LowerAscii(TrimmedCell(wanted));
        // The first header cell of that name wins, because names outside the known columns may
        // repeat. Positions are kept in the order asked for, and the summary takes the sheet's own
        // spelling.
        const auto found = std::find_if(header.begin(), header.end(), [&](const std::string& cell) {
            return LowerAscii(TrimmedCell(cell)) == name;
        });
        if (found == header.end()) {
            throw ESheetError(line, MissingColumnMessage("'" + wanted + "'"));
        }
        reportColumnsAt.push_back(static_cast<std::size_t>(found - header.begin()));
        summary.reportColumns.emplace_back(TrimmedCell(*found));
    }
}

void SheetEvaluator::State::WriteResultsHeader() {
    // A byte order mark has to be the first thing in the output, so it goes out before any name.
    if (reader.HasByteOrderMark()) output.Append(Utf8ByteOrderMark);
    std::vector<std::string> names;
    for (std::size_t at = 0; at < header.size(); ++at) {
        if (!rewritten[at]) names.push_back(Defused(header[at], decimalSeparator));
    }
    for (const char* result : ResultColumns) names.emplace_back(result);
    if (withLimits) {
        // Before `warnings` and `error`.
        names.insert(names.end() - 2, std::begin(LimitResultColumns), std::end(LimitResultColumns));
    }
    Write(names);
}

// Looks a configuration up in a cache that drops the entry unused for longest. The result is
// either the texts or the message saying why there are none. The reference points into the cache,
// so it is good only until a later call evicts that entry.
const std::variant<ConfigurationTexts, std::string>& SheetEvaluator::State::ConfigurationOf(
    std::string_view name) {
    auto found = configurationCache.find(name);
    if (found == configurationCache.end()) {
        // Each use stamps an entry with a rising number, so the smallest stamp is the oldest use:
        // of the stamps 4, 9 and 7, the entry with 4 goes.
        if (configurationCache.size() >= ConfigurationCacheLimit) {
            configurationCache.erase(
                std::min_element(configurationCache.begin(), configurationCache.end(),
                                 [](const auto& one, const auto& other) {
                                     return one.second.lastUse < other.second.lastUse;
                                 }));
        }
        CachedConfiguration cached;
        try {
            const TConfigurationRecord record = configurations(std::string(name));
            // Thrown inside the try so that an implausible record takes the same path as one that
            // cannot be read. The message is cached too, and further rows naming that file get it
            // without asking the source again.
            if (!IsPlausibleConfiguration(record)) throw Exception(NotAConfigurationMessage);
            cached.entry = TextsFromRecord(record, decimalSeparator);
        } catch (const Exception& error) {
            cached.entry = FileMessage(std::string(name), error.what());
        }
        found = configurationCache.emplace(std::string(name), std::move(cached)).first;
    }
    // Counts for new entries as well as found ones; a new entry left at its initial stamp could be
    // the next to be evicted.
    found->second.lastUse = ++configurationUses;
    return found->second.entry;
}

SheetEvaluator::SheetEvaluator(SheetOptions options, ConfigurationSource configurations,
                               ResultSink sink)
    : state_(std::make_unique<State>(std::move(options), std::move(configurations),
                                     std::move(sink))) {}

// Defaulted here, where State is a complete type, as unique_ptr needs to delete it.
SheetEvaluator::~SheetEvaluator() = default;

void SheetEvaluator::Feed(std::string_view bytes) {
    try {
        state_->reader.Feed(bytes);
    } catch (...) {
        // The rows before the failure reach the sink first, as with one job.
        if (state_->pieces) state_->FinishPieces();
        throw;
    }
}

void SheetEvaluator::Finish() {
    try {
        state_->reader.Finish();
    } catch (...) {
        if (state_->pieces) state_->FinishPieces();
        throw;
    }
    // Checked after the reader has finished, because a header without a line end may only be
    // complete by then.
    if (!state_->headerRead) throw ESheetError(1, EmptySheetMessage);
    if (state_->pieces) state_->FinishPieces();
    // Last of all, so that what the merged pieces wrote goes out too.
    state_->Flush(true);
}

const SheetSummary& SheetEvaluator::Summary() const {
    SheetSummary& summary = state_->summary;
    // Cleared and rebuilt on each call, so asking twice does not list an input twice. The returned
    // reference is to the evaluator's own summary, which further rows can still change.
    summary.uncertainInputs.clear();
    for (const SheetColumn& column : SheetColumns) {
        if (state_->columnUsed[column.column]) summary.uncertainInputs.emplace_back(column.name);
    }
    return summary;
}

const std::vector<SheetRow>& SheetEvaluator::Rows() const { return state_->rows; }

SheetResults EvaluateSheet(std::string_view sheet, const SheetOptions& options,
                           const ConfigurationSource& configurations) {
    // Declared before the evaluator because the sink appends to it by reference and it must
    // outlive the evaluator. If Feed or Finish throws, the partial results are lost with it.
    SheetResults results;
    SheetEvaluator evaluator(options, configurations,
                             [&](std::string_view bytes) { results.results += bytes; });
    evaluator.Feed(sheet);
    evaluator.Finish();
    results.summary = evaluator.Summary();
    results.rows = evaluator.Rows();
    return results;
}

// An empty kind and "sample" in any case, such as " Sample ", are ordinary samples; every other
// word, even an unknown one, counts as quality control.
bool IsQualityControlKind(std::string_view kind) {
    const std::string word = LowerAscii(TrimmedCell(kind));
    return !word.empty() && word != "sample";
}

// Names each configuration once, in the order of first use. Names are compared exactly, so two
// spellings that differ in case are both listed.
std::vector<std::string> UsedConfigurations(const std::vector<SheetRow>& rows) {
    std::vector<std::string> names;
    for (const SheetRow& row : rows) {
        if (row.configuration.empty()) continue;
        if (std::find(names.begin(), names.end(), row.configuration) == names.end()) {
            names.push_back(row.configuration);
        }
    }
    return names;
}

// Splits at commas, trims each name and drops empty ones: "site,, depth " gives "site" and
// "depth".
std::vector<std::string> ReportColumnNames(std::string_view typed) {
    std::vector<std::string> names;
    while (true) {
        const std::size_t comma = typed.find(',');
        const std::string_view name = TrimmedCell(typed.substr(0, comma));
        if (!name.empty()) names.emplace_back(name);
        // Must come before the next line: npos + 1 wraps to 0, which would remove nothing and
        // repeat the last name forever.
        if (comma == std::string_view::npos) return names;
        typed.remove_prefix(comma + 1);
    }
}

}  // namespace radon
