#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/errors.h"

namespace radon {

// Reads CSV as spreadsheets write it (RFC 4180): cells in double quotes may
// hold delimiters, doubled quotes and line breaks; records end in CR LF, LF
// or CR. A UTF-8 byte-order mark before the first record is noted and left
// out. The delimiter is ";" when the first record (the header line) holds
// one outside quotes, by the same rule that reads the cells, "," otherwise. A record that is not
// valid UTF-8 is read as Windows-1252, as spreadsheets on Windows write it, and handed on in UTF-8.
//   "\xEF\xBB\xBFa;\"b;c\"\r\n1;2\r\n" -> {"a", "b;c"} (line 1, by CR), {"1", "2"} (line 2)
//
// Bytes go in as pieces of any size; each record is handed to the consumer
// as soon as it is complete. Memory stays within a record's size.

// What a UTF-8 file may start with to say that it is UTF-8.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The longest record a sheet may have: a bound on memory for a file with no
// line breaks (binary junk) that still takes a cell of millions of characters.
inline constexpr std::size_t MaxRecordBytes = std::size_t{64} << 20;

// The most columns a header line may name: a bound on every row's width,
// which is padded to the header's, so that the results stay a small multiple
// of the sheet however its header was made.
inline constexpr std::size_t MaxColumns = 1024;

// A sheet that cannot be read at all: empty, without a required column,
// with a record beyond MaxRecordBytes. `line` is the line of the sheet (from
// 1) where the fault lies.
class ESheetError : public Exception {
public:
    ESheetError(std::size_t line, const std::string& message) : Exception(message), line_(line) {}
    std::size_t Line() const noexcept { return line_; }

private:
    std::size_t line_;
};

// How a front end reports a failure that ends a sheet, naming the sheet and,
// for an ESheetError, its line: "a.csv:3: Es fehlt die Spalte 'sample'",
// "a.csv: Datei nicht gefunden".
std::string SheetFailureMessage(std::string_view sheetName, const std::exception& error);

// How a record was written: in ASCII alone (which reads the same in
// either), in UTF-8, or in Windows-1252 (not valid UTF-8).
enum class TextEncoding { Ascii, Utf8, Windows1252 };

// One complete record: its cells in UTF-8, the line it starts on,
// whether it ended in CR (alone or as CR LF) rather than LF or the end of the
// sheet, and how it was encoded. The cells are views of the bytes fed in or
// of the reader's own buffer: valid only while the consumer runs.
// `written` is the record's bytes as the sheet has them, its line break left
// out, where the cells are views of them (each unquoted, or quoted with no
// quote inside, and not decoded from Windows-1252); empty otherwise. A
// writer may copy them where it would write the same.
struct CsvRecordRead {
    std::span<const std::string_view> cells;
    std::size_t line;
    bool endedByCarriageReturn;
    TextEncoding encoding;
    std::string_view written = {};
};
using RecordConsumer = std::function<void(const CsvRecordRead& record)>;

// The two routes a reader has through a record, which give the same
// records: WholeRecords reads a record that lies whole in the piece fed and
// needs nothing the state machine does in one pass, and every other by the
// state machine; StateMachine takes the state machine, byte by byte, for
// every record. The second is slower and there to hold the first against:
// the tests and the sheet fuzzer flip it and compare.
enum class CsvRoute { WholeRecords, StateMachine };

class CsvReader {
public:
    explicit CsvReader(RecordConsumer consumer) : consumer_(std::move(consumer)) {}

    // Throws ESheetError for a record beyond MaxRecordBytes, and whatever the
    // consumer throws.
    void Feed(std::string_view bytes);
    // Ends the sheet: the last record, if it has no line break of its own.
    // Throws ESheetError "Ein Anführungszeichen wird nicht geschlossen" when
    // a quoted cell is still open.
    void Finish();

    // Keeps at most `limit` cells of each record from now on; the bytes of
    // any further cell are read past without being kept, so that a record
    // of millions of delimiters takes no more memory than `limit` cells.
    // The first record (the header) keeps at most MaxColumns + 1, and more
    // than MaxColumns throws ESheetError "Die Kopfzeile hat mehr als 1024
    // Spalten".
    void LimitCells(std::size_t limit) { cellLimit_ = limit; }

    // From the next record on; WholeRecords unless set.
    void UseRoute(CsvRoute route) { route_ = route; }

    // Known once the first record is complete (or the sheet finished).
    char Delimiter() const { return delimiter_; }
    bool HasByteOrderMark() const { return byteOrderMark_; }

private:
    // Where a kept cell's text lies: in the piece being read (a run of it
    // with nothing to unescape) or in `scratch_` (a cell that spans pieces,
    // had a doubled quote or text after its closing quote).
    struct CellPlace {
        std::size_t begin = 0, length = 0;
        bool inPiece = true;
    };

    void Take(std::string_view piece);
    // Reads the record at `at` of `piece` (where a record starts) in one
    // pass when it lies whole in the piece and needs nothing the state
    // machine does: moves `at` past it and hands it on. Otherwise returns
    // false, having changed nothing.
    bool TakeWholeRecord(std::string_view piece, std::size_t& at);
    // Where the next record starts after a CR that ended one at `at` of
    // `piece`: past the LF of a CR LF, which at the piece's end the next
    // piece may bring.
    std::size_t PastCarriageReturn(std::string_view piece, std::size_t at);
    // The state machine's step at `at` (within the piece) for the open
    // cell's quoting: moves `at` past what it reads and says whether a run
    // of unquoted text follows there.
    bool TakeQuoting(std::string_view piece, std::size_t& at);
    // Reads a run of unquoted text at `at` and the byte that ends it; what
    // it ended: the cell, the record, the piece (inside the run), or the
    // probe's one record.
    enum class RunEnd { Cell, Record, Piece, Probe };
    RunEnd TakeUnquotedRun(std::string_view piece, std::size_t& at);
    // Adds the bytes [from, to) of `piece` to the open cell's text.
    void AppendToCell(std::string_view piece, std::size_t from, std::size_t to);
    // Counts bytes of the open record against MaxRecordBytes.
    void CountRecordBytes(std::size_t count);
    void EndCell();
    void EndRecord(std::string_view piece, bool byCarriageReturn);
    // Hands the record in `views_` on, decoded where it is not UTF-8
    // (`beyondAscii`: some byte is not ASCII), and starts the next one.
    void HandOn(bool byCarriageReturn, bool beyondAscii);
    // A piece ends inside a record: the record's text moves into `scratch_`.
    void KeepOpenRecord(std::string_view piece);
    // A probe that reads the header alone with a given delimiter.
    CsvReader(RecordConsumer consumer, char delimiter);
    void ProbeHeader(bool atEnd);
    void KnowDelimiter(char delimiter);
    bool Keeping() const { return cells_.size() < cellLimit_; }

    // What a byte is to an unquoted cell: part of its text (ASCII or not),
    // or the delimiter or a line break that ends it.
    enum ByteClass : unsigned char { AsciiText = 0, OtherText, CellEnd };

    RecordConsumer consumer_;

    // Before the header is complete its bytes wait here, until the delimiter
    // is known; the probe has read them up to `probed_`.
    bool delimiterKnown_ = false;
    std::string pending_;
    std::unique_ptr<CsvReader> probe_;
    std::size_t probed_ = 0;
    std::optional<std::size_t> probeCells_;
    char delimiter_ = ',';
    std::array<ByteClass, 256> byteClasses_{};
    bool byteOrderMarkChecked_ = false;
    bool byteOrderMark_ = false;
    bool firstRecordOnly_ = false;

    // The record being read: its complete cells, the open one, and the
    // text of those that do not lie in the piece.
    enum class CellState { Start, Unquoted, Quoted, QuoteInQuoted };
    CellState cellState_ = CellState::Start;
    bool afterCarriageReturn_ = false;
    std::vector<CellPlace> cells_;
    CellPlace cell_;
    std::string scratch_;
    std::size_t recordBytes_ = 0;
    std::size_t line_ = 1, recordLine_ = 1;
    bool headerDone_ = false;
    std::size_t cellLimit_ = MaxColumns + 1;
    CsvRoute route_ = CsvRoute::WholeRecords;

    // The views handed to the consumer, and the cells of a record read as
    // Windows-1252 in UTF-8; both reused from record to record.
    std::vector<std::string_view> views_;
    std::vector<std::string> decoded_;
    // Where TakeWholeRecord gathers a record's cells (cellLimit_ of them).
    std::vector<std::string_view> wholeCells_;
    // The record's own bytes, where TakeWholeRecord read it (HandOn).
    std::string_view written_;
};

}  // namespace radon
