#pragma once

// What a SheetEvaluator keeps while a sheet streams through it: shared by
// the reading of the header (sample_sheet.cpp) and of each row
// (sheet_row.cpp).

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "arithmetic/number_text.h"
#include "configuration/configuration_record.h"
#include "configuration/configuration_texts.h"
#include "sheets/cell_text.h"
#include "sheets/csv_record.h"
#include "sheets/local_zone.h"
#include "sheets/messages.h"
#include "sheets/plausibility.h"
#include "sheets/recent_readings.h"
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
// Configuration files already read, by name. A sheet names a handful, a
// long one perhaps a file per instrument and week; beyond this many the one
// used longest ago is read again when a row names it, never all of them.
inline constexpr std::size_t ConfigurationCacheLimit = 4096;

// The results waiting for the sink. A row is written into it by pointer,
// into room reserved for the row's worst case, so that a cell costs one
// check and one copy rather than a call per piece. The room is never filled
// in beforehand: what is not written stays untouched memory.
class ResultBuffer {
public:
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    std::string_view View() const { return {data_.get(), size_}; }
    void Clear() { size_ = 0; }
    // Room for `count` bytes at the end, to be ended by Commit.
    char* Reserve(std::size_t count) {
        if (capacity_ - size_ < count) {
            const std::size_t capacity = std::max({2 * capacity_, size_ + count, InitialBytes});
            auto data = std::unique_ptr<char[]>(new char[capacity]);
            if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
            data_ = std::move(data);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    // The bytes up to `end` (within the room reserved) are written.
    void Commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void Append(std::string_view bytes) {
        char* const at = Reserve(bytes.size());
        if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        size_ += bytes.size();
    }

private:
    static constexpr std::size_t InitialBytes = std::size_t{128} << 10;
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

// One row's cells while it is evaluated: each column's as written, as read
// (trimmed, a configuration's text filled in), and what they read as.
struct RowCells {
    std::array<std::string_view, ColumnCount> written{}, text{};
    SampleReadings inputs;
    bool configured = false;  // a configuration file filled a cell
};

// A piece of the sheet's rows for a thread of its own (SheetOptions::jobs):
// its records' cells copied, one after another.
// A record the reader read whole has its own bytes copied, its cells views
// of them (CsvRecordRead::written), every other its cells one after another.
struct PieceRecords {
    struct Record {
        std::size_t firstCell = 0, cellCount = 0;
        TextEncoding encoding = TextEncoding::Ascii;
        bool blank = false;  // every cell empty: left out
        std::size_t line = 0;
        std::size_t writtenFrom = 0, writtenSize = 0;  // its own bytes in `bytes`, if any
    };
    std::string bytes;
    // Where each cell lies in `bytes`: a piece is sent at PieceBytes, so it
    // holds less than that and one record (MaxRecordBytes), far below 2^32.
    std::vector<std::uint32_t> cellBegins, cellEnds;
    std::vector<Record> records;
};
// What a row of a piece leaves to the merge: the warnings that depend on
// earlier rows (a sample name one of them has) are known only there, in the
// sheet's order, so the row keeps its name, its own warnings, where a
// repeated name's warning goes among them and where its `warnings` cell
// stands in the piece's output.
struct PieceRow {
    std::string sample;          // trimmed
    std::size_t sampleHash = 0;  // worked out on the piece's thread
    bool evaluated = false;
    std::vector<std::string> warnings;
    std::size_t repeatedAt = 0;
    std::size_t warningsFrom = 0, warningsTo = 0;
    bool mayLeaveAscii = true;  // as WriteRow tells
};
// What a piece's rows gave: their results, in order, each record's end in
// `output` (a blank one's where the one before ended), and its share of the
// summary.
struct PieceResults {
    std::string output;
    std::vector<PieceRow> pieceRows;  // a non-blank record's each
    std::vector<std::size_t> rowEnds;
    std::vector<std::size_t> lines;       // each record's line in the sheet
    std::vector<TextEncoding> encodings;  // each record's, as the reader saw it
    std::size_t rows = 0, failedRows = 0;
    bool configurationsUsed = false;
    std::array<bool, ColumnCount> columnUsed{};
};
// `jobs` threads that evaluate the pieces handed to them, in turn. Twice as
// many pieces as threads may wait, so that none of them idles while the
// reader cuts the next piece and the oldest is merged. Ending it ends the
// threads (a piece not yet begun is dropped: its sheet has failed).
class PieceThreads {
public:
    explicit PieceThreads(unsigned jobs);
    ~PieceThreads();
    PieceThreads(const PieceThreads&) = delete;
    PieceThreads& operator=(const PieceThreads&) = delete;
    std::future<PieceResults> Evaluate(std::function<PieceResults()> evaluate);

private:
    void Work();
    std::mutex mutex_;
    std::condition_variable woken_;
    std::deque<std::packaged_task<PieceResults()>> waiting_;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

// The sample names the merged rows had, for the merge on the calling thread,
// which every row passes: a flat table of their hashes (worked out on the
// pieces' threads), the names compared only where a hash matches, so that a
// row costs about one probe and no allocation of its own.
class SeenNames {
public:
    // Whether `name` is new; noted from now on.
    bool Add(std::string_view name, std::size_t hash) {
        if (2 * (count_ + 1) > slots_.size()) Grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.name == 0) {
                slot = {hash, ends_.size() + 1};
                bytes_ += name;
                ends_.push_back(bytes_.size());
                ++count_;
                return true;
            }
            if (slot.hash == hash && Name(slot.name - 1) == name) return false;
        }
    }

private:
    // A name's hash and its number from 1 (0: the slot is free): two words,
    // as a sheet of a million rows has a million of them.
    struct Slot {
        std::size_t hash = 0, name = 0;
    };
    std::string_view Name(std::size_t name) const {
        const std::size_t from = name == 0 ? 0 : ends_[name - 1];
        return std::string_view(bytes_).substr(from, ends_[name] - from);
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(1024, 2 * old.size()), Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.name == 0) continue;
            std::size_t at = slot.hash & mask;
            while (slots_[at].name != 0) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }
    std::vector<Slot> slots_;
    std::string bytes_;
    std::vector<std::size_t> ends_;  // where each name ends in bytes_
    std::size_t count_ = 0;
};

struct SheetPieces {
    explicit SheetPieces(unsigned jobCount) : jobs(jobCount), threads(jobCount) {}
    unsigned jobs = 1;
    PieceRecords filling;
    // In the sheet's order, at most twice `jobs` of them.
    std::deque<std::future<PieceResults>> running;
    // A merge failed (the sink, or a piece's thread): nothing more is written.
    bool failed = false;
    SeenNames sampleNames;
    PieceThreads threads;
};

// What a sheet's header gives its rows, once read: one struct, so that a
// piece's State takes it whole from the sheet's (TakeHeaderFrom).
struct SheetHeader {
    std::vector<std::string> header;
    // The header's columns the results write afresh (a results file
    // evaluated again): left out where they stand.
    std::vector<bool> rewritten;
    bool carriesEveryColumn = false;  // none of them rewritten
    // Where SheetOptions::reportColumns stand in the header.
    std::vector<std::size_t> reportColumnsAt;
    std::array<std::optional<std::size_t>, ColumnCount> columns{};
    bool withUncertainty = false, withLimits = false;
    // The header's columns read as a Number, a Time and an Uncertainty, in
    // the table's order: a row walks only these (a column the header lacks
    // reads as an empty cell, which is none of them).
    std::vector<const SheetColumn*> numberColumns, timeColumns, uncertaintyColumns;
    std::string lineEnd = "\n";
    // Writes the rows' cells, once the header has shown the delimiter.
    std::optional<CsvCellWriter> cellWriter;
    char decimalSeparator = '.';
    // The sheet's delimiter, once the header has shown it.
    char delimiter = ',';
};

struct SheetEvaluator::State : SheetHeader {
    explicit State(SheetOptions givenOptions, ConfigurationSource givenConfigurations,
                   ResultSink givenSink)
        : options(std::move(givenOptions)),
          configurations(std::move(givenConfigurations)),
          sink(std::move(givenSink)),
          reader([this](const CsvRecordRead& record) { TakeRecord(record); }) {
        reader.UseRoute(options.csvRoute);
    }

    SheetOptions options;
    ConfigurationSource configurations;
    ResultSink sink;
    CsvReader reader;

    // The header, once read (SheetHeader).
    bool headerRead = false;
    std::array<bool, ColumnCount> columnUsed{};

    // A configuration file's texts, or the message of the rows naming it.
    struct CachedConfiguration {
        std::variant<ConfigurationTexts, std::string> entry;
        std::uint64_t lastUse = 0;
    };
    std::map<std::string, CachedConfiguration, std::less<>> configurationCache;
    std::uint64_t configurationUses = 0;
    // The zone's offsets, for the rows' local times.
    mutable LocalZone zone;
    // What each column's recent texts read as, well as a number (a slip is
    // read again, for its message) and as an uncertainty.
    mutable std::array<RecentReadings<double>, ColumnCount> recentNumbers{};
    std::array<RecentReadings<UncertaintyTextReading>, ColumnCount> recentUncertainties{};
    // Every row's sample name so far, trimmed: a later row with one of them
    // is warned of.
    SeenNames sampleNames;
    ResultBuffer output;
    SheetSummary summary;
    std::vector<SheetRow> rows;

    // A piece's State (sheet_pieces.cpp): its rows wait in `output`, never
    // flushed.
    bool inPiece = false;
    // In a piece, what each row leaves to the merge.
    std::vector<PieceRow> pieceRows;
    // Where the last row's warnings go (RowWarnings) and where its
    // `warnings` cell stands in `output` (WriteRow).
    std::size_t repeatedAt = 0, warningsFrom = 0, warningsTo = 0;

    void Write(const std::vector<std::string>& record) {
        const std::size_t from = output.Size();
        output.Append(CsvRecord(record, delimiter, lineEnd));
        Wrote(from);
    }
    // The record that begins at `from` of `output` is complete; without
    // `mayLeaveAscii` its bytes are known to be ASCII.
    void Wrote(std::size_t from, bool mayLeaveAscii = true) {
        if (inPiece) return;
        // Whether the results hold more than ASCII matters only while the
        // sheet's encoding is not known.
        if (mayLeaveAscii && encoding == TextEncoding::Ascii && !outputHasNonAscii) {
            unsigned char seen = 0;  // every byte's bits at once
            for (const char byte : output.View().substr(from)) {
                seen |= static_cast<unsigned char>(byte);
            }
            outputHasNonAscii = seen >= 0x80;
        }
        if (output.Size() >= SinkPieceBytes) Flush();
    }
    // The results are written in the sheet's encoding. Until a record shows
    // it (the first one beyond ASCII), results that are ASCII alone read the
    // same either way and go out; once a text beyond ASCII waits (a German
    // message), the results wait with it, up to HeldResultBytes, beyond
    // which the sheet is taken as UTF-8.
    TextEncoding encoding = TextEncoding::Ascii;
    bool outputHasNonAscii = false;

    void Flush(bool atEnd = false) {
        if (output.Empty()) return;
        if (encoding == TextEncoding::Ascii && outputHasNonAscii) {
            if (!atEnd && output.Size() < HeldResultBytes) return;
            encoding = TextEncoding::Utf8;
        }
        if (encoding == TextEncoding::Windows1252) {
            sink(Windows1252FromUtf8(output.View()));
        } else {
            sink(output.View());
        }
        output.Clear();
        outputHasNonAscii = false;
    }

    void TakeRecord(const CsvRecordRead& record);
    void ReadHeader(const CsvRecordRead& record);
    // Where the table's columns stand in the header; throws ESheetError
    // (at `line`) for a repeated or missing one.
    void FindColumns(std::size_t line);
    // Where SheetOptions::reportColumns stand; throws for a missing one.
    void FindReportColumns(std::size_t line);
    void WriteResultsHeader();
    void EvaluateRow(const CsvRecordRead& record);
    void GatherCells(std::span<const std::string_view> cells, RowCells& row) const;
    // Reads every cell of the row in the order its failures are named;
    // gives the first failure, named by its column (empty: every cell read).
    std::string ReadCells(RowCells& row);
    // The row's times; false with `failure` for a slip.
    bool ReadTimes(RowCells& row, std::string& failure) const;
    // A cell of `column` as a number, checked by the column's rule, into
    // `value` (a double, or an optional one); false with `failure` for a
    // slip.
    template <typename Number>
    bool ReadNumber(Column column, std::string_view text, Number& value,
                    std::string& failure) const;
    // The row as the report and the front ends show it.
    SheetRow RowShown(std::size_t line, std::span<const std::string_view> cells,
                      const RowCells& read, bool inputsRead, const SampleResult& result,
                      std::string error) const;
    // Writes the row's results; whether they may hold more than ASCII.
    bool WriteRow(const CsvRecordRead& read, const SampleResult& result, const std::string& error,
                  const std::vector<std::string>& warnings);
    // The header's cells of `read` at `out` as the record wrote them, each
    // followed by the delimiter, where CsvCellWriter writes those very bytes;
    // returns where they end, or nullptr (nothing written) where it would
    // not or cannot tell.
    char* CarriedAsWritten(const CsvRecordRead& read, char* out) const;
    // An evaluated row's result cells at `out`, each followed by the
    // delimiter; returns where they end.
    char* WriteResultCells(char* out, const SampleResult& result) const;
    // An evaluated row's warnings (row_warnings.cpp), and the sample noted
    // for the rows after it.
    std::vector<std::string> RowWarnings(const RowCells& row, const SampleResult& result,
                                         bool evaluated);
    // The configuration file `name`, read once while it stays in the cache;
    // the message of a row naming a file that cannot be read.
    const std::variant<ConfigurationTexts, std::string>& ConfigurationOf(std::string_view name);
    // The header as `other` read it, for a piece's State.
    void TakeHeaderFrom(const State& other);
    // With SheetOptions::jobs (sheet_pieces.cpp): a row's record goes into
    // a piece; a full piece is evaluated on a thread of its own, the oldest
    // merged into the results first once `jobs` are running; Finish sends
    // the last and merges every one.
    void TakePieceRecord(const CsvRecordRead& record, bool blank);
    void SendPiece();
    void MergeOldestPiece();
    // A piece's row into the results, with the warnings it has for the rows
    // before it, told to eachWarning.
    void MergePieceRow(const PieceRow& row, std::size_t line, std::string_view written,
                       std::size_t writtenFrom);
    void FinishPieces();
    static PieceResults EvaluatePiece(const State& sheet, const PieceRecords& piece);
    // Last, so that its threads end before what they read goes.
    std::optional<SheetPieces> pieces;

    // A column's name as the header wrote it, for a row's message.
    std::string ColumnName(Column column) const {
        return columns[column] ? std::string(TrimmedCell(header[*columns[column]]))
                               : std::string(SheetColumns[column].name);
    }
    // A failure about a cell of `column`, named by the column.
    std::string InColumn(Column column, std::string_view message) const {
        return ColumnMessage(ColumnName(column), message);
    }
};

}  // namespace radon
