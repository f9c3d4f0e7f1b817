#include "sheets/csv_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "files/text_encoding.h"
#include "sheets/messages.h"

namespace radon {

namespace {

// The buffer of cells outside the piece is kept for the next record up to
// this size; a longer record's is given back.
constexpr std::size_t KeptScratchBytes = std::size_t{1} << 20;

// Whether every byte of the cells is below 0x80.
bool IsAscii(std::span<const std::string_view> cells) {
    unsigned char seen = 0;
    for (const std::string_view cell : cells) {
        for (const char byte : cell) seen |= static_cast<unsigned char>(byte);
    }
    return seen < 0x80;
}

}  // namespace

std::string SheetFailureMessage(std::string_view sheetName, const std::exception& error) {
    if (const auto* sheetError = dynamic_cast<const ESheetError*>(&error)) {
        return FileLineMessage(sheetName, sheetError->Line(), error.what());
    }
    return FileMessage(sheetName, error.what());
}

CsvReader::CsvReader(RecordConsumer consumer, char delimiter)
    : consumer_(std::move(consumer)),
      delimiterKnown_(true),
      delimiter_(delimiter),
      byteOrderMarkChecked_(true),
      firstRecordOnly_(true) {}

void CsvReader::Feed(std::string_view bytes) {
    if (delimiterKnown_) return Take(bytes);

    // The header line decides the delimiter, so it is gathered whole first.
    pending_ += bytes;
    if (pending_.size() < Utf8ByteOrderMark.size() &&
        Utf8ByteOrderMark.substr(0, pending_.size()) == pending_) {
        return;  // maybe the start of a byte-order mark
    }
    if (!byteOrderMarkChecked_) {
        byteOrderMarkChecked_ = true;
        byteOrderMark_ = pending_.starts_with(Utf8ByteOrderMark);
        if (byteOrderMark_) pending_.erase(0, Utf8ByteOrderMark.size());
        probed_ = 0;
    }
    ProbeHeader(false);
}

// The delimiter is ";" when the header, read by this very parser with ";" as
// its delimiter, has more than one cell: a ";" outside quotes by the rule
// that reads every cell, where a quote opens a quoted cell only at the
// cell's start. A header the probe cannot read (a record beyond the bound,
// an open quote) is read with ",", which then reports its fault itself.
void CsvReader::ProbeHeader(bool atEnd) {
    if (!probe_) {
        probe_ = std::unique_ptr<CsvReader>(new CsvReader(
            [this](const CsvRecordRead& record) { probeCells_ = record.cells.size(); }, ';'));
    }
    bool failed = false;
    try {
        probe_->Take(std::string_view(pending_).substr(probed_));
        probed_ = pending_.size();
        if (atEnd && !probeCells_) probe_->Finish();
    } catch (const ESheetError&) {
        failed = true;
    }
    if (!probeCells_ && !failed && !atEnd) return;
    KnowDelimiter(probeCells_.value_or(0) > 1 ? ';' : ',');
}

void CsvReader::KnowDelimiter(char delimiter) {
    probe_.reset();
    delimiter_ = delimiter;
    for (std::size_t byte = 0; byte < byteClasses_.size(); ++byte) {
        byteClasses_[byte] = byte < 0x80 ? AsciiText : OtherText;
    }
    for (const char end : {delimiter, '\r', '\n'}) {
        byteClasses_[static_cast<unsigned char>(end)] = CellEnd;
    }
    delimiterKnown_ = true;
    const std::string header = std::exchange(pending_, {});
    Take(header);
}

void CsvReader::Finish() {
    if (!delimiterKnown_) {
        if (!byteOrderMarkChecked_ && pending_.starts_with(Utf8ByteOrderMark)) {
            byteOrderMark_ = true;
            pending_.erase(0, Utf8ByteOrderMark.size());
            probed_ = 0;
        }
        ProbeHeader(true);
    }
    if (cellState_ == CellState::Quoted) {
        throw ESheetError(recordLine_, UnclosedQuoteMessage);
    }
    // Every open cell's text is in `scratch_` since the last piece ended.
    if (cellState_ != CellState::Start || !cells_.empty()) EndRecord({}, false);
}

// One state machine over the piece, as over single bytes, but each run of
// a cell's text is found at once (up to the delimiter or a line break, or
// in quotes up to the next quote) and kept as a range of the piece, so that
// a typical cell is never copied.
void CsvReader::Take(std::string_view piece) {
    const std::size_t size = piece.size();
    std::size_t at = 0;
    if (afterCarriageReturn_ && size > 0) {
        afterCarriageReturn_ = false;
        if (piece[0] == '\n') at = 1;  // the LF of a CR LF
    }
    while (at < size) {
        // Once the header is read (it may be in this very piece), nearly
        // every record lies whole in the piece.
        if (route_ == CsvRoute::WholeRecords && headerDone_ && !firstRecordOnly_ &&
            recordBytes_ == 0 && cellState_ == CellState::Start && TakeWholeRecord(piece, at)) {
            continue;
        }
        if (!TakeQuoting(piece, at)) continue;
        const RunEnd end = TakeUnquotedRun(piece, at);
        if (end == RunEnd::Piece) break;
        if (end == RunEnd::Probe) return;
    }
    KeepOpenRecord(piece);
}

bool CsvReader::TakeQuoting(std::string_view piece, std::size_t& at) {
    const char* const bytes = piece.data();
    const std::size_t size = piece.size();
    switch (cellState_) {
        case CellState::Start:
            cell_ = {at, 0, true};
            if (bytes[at] == '"') {
                CountRecordBytes(1);
                cellState_ = CellState::Quoted;
                cell_.begin = ++at;
                return false;
            }
            cellState_ = CellState::Unquoted;
            return true;
        case CellState::Unquoted:
            return true;
        case CellState::Quoted: {
            const void* quote = std::memchr(bytes + at, '"', size - at);
            const std::size_t end =
                quote != nullptr ? static_cast<std::size_t>(static_cast<const char*>(quote) - bytes)
                                 : size;
            CountRecordBytes(end - at);
            line_ += static_cast<std::size_t>(std::count(bytes + at, bytes + end, '\n'));
            AppendToCell(piece, at, end);
            at = end;
            if (at < size) {
                CountRecordBytes(1);
                cellState_ = CellState::QuoteInQuoted;
                ++at;
            }
            return false;
        }
        case CellState::QuoteInQuoted:
            if (bytes[at] == '"') {  // a doubled quote stands for one
                CountRecordBytes(1);
                AppendToCell(piece, at, at + 1);
                ++at;
                cellState_ = CellState::Quoted;
                return false;
            }
            // Text after a closing quote, or a quote inside an unquoted
            // cell, is kept as it stands: spreadsheets read such cells the
            // same way.
            cellState_ = CellState::Unquoted;
            return true;
    }
    return true;
}

CsvReader::RunEnd CsvReader::TakeUnquotedRun(std::string_view piece, std::size_t& at) {
    const char* const bytes = piece.data();
    const std::size_t size = piece.size();
    std::size_t end = at;
    while (end < size && bytes[end] != delimiter_ && bytes[end] != '\r' && bytes[end] != '\n') {
        ++end;
    }
    // The byte that ends the run belongs to the record as well.
    CountRecordBytes(end - at + (end < size ? 1 : 0));
    AppendToCell(piece, at, end);
    if (end == size) return RunEnd::Piece;
    const char byte = bytes[end];
    at = end + 1;
    if (byte == delimiter_) {
        EndCell();
        return RunEnd::Cell;
    }
    ++line_;
    EndRecord(piece, byte == '\r');
    if (firstRecordOnly_ && headerDone_) return RunEnd::Probe;
    if (byte == '\r') at = PastCarriageReturn(piece, at);
    return RunEnd::Record;
}

// The same reading as the state machine's, for the records it reads alike:
// unquoted cells, and quoted ones whose closing quote is followed by the
// delimiter or a line break. A record that runs past the piece, has a
// doubled quote or text after a closing quote, more cells than are kept or
// more bytes than MaxRecordBytes is left to the state machine, which reads
// it from its start again.
std::size_t CsvReader::PastCarriageReturn(std::string_view piece, std::size_t at) {
    if (at == piece.size()) {
        afterCarriageReturn_ = true;  // the next piece may start with its LF
        return at;
    }
    return piece[at] == '\n' ? at + 1 : at;
}

bool CsvReader::TakeWholeRecord(std::string_view piece, std::size_t& at) {
    const char* const bytes = piece.data();
    const std::size_t size = piece.size();
    std::size_t next = at;
    std::size_t lines = 0;
    unsigned char seen = 0;  // the quoted cells' bytes' bits at once
    bool beyondAscii = false;
    // The cells go into a buffer as long as the most a record keeps, by
    // index, then into `views_` in one copy: cheaper than growing it cell
    // by cell.
    if (wholeCells_.size() < cellLimit_) wholeCells_.resize(cellLimit_);
    std::string_view* const cells = wholeCells_.data();
    std::size_t count = 0;
    char end = 0;  // the byte after the last cell
    do {
        if (count == cellLimit_) return false;
        if (next < size && bytes[next] == '"') {
            const std::size_t begin = next + 1;
            const void* const quote = std::memchr(bytes + begin, '"', size - begin);
            if (quote == nullptr) return false;
            const auto close = static_cast<std::size_t>(static_cast<const char*>(quote) - bytes);
            if (close + 1 >= size ||
                byteClasses_[static_cast<unsigned char>(bytes[close + 1])] != CellEnd) {
                return false;
            }
            for (std::size_t inside = begin; inside < close; ++inside) {
                const auto byte = static_cast<unsigned char>(bytes[inside]);
                seen |= byte;
                lines += byte == '\n' ? 1 : 0;
            }
            cells[count++] = std::string_view(bytes + begin, close - begin);
            next = close + 1;
        } else {
            const std::size_t begin = next;
            // Four bytes of plain ASCII text at a time (AsciiText is 0), then
            // the rest one by one.
            const auto classOf = [this, bytes](std::size_t index) {
                return byteClasses_[static_cast<unsigned char>(bytes[index])];
            };
            while (size - next >= 4 && (classOf(next) | classOf(next + 1) | classOf(next + 2) |
                                        classOf(next + 3)) == AsciiText) {
                next += 4;
            }
            for (; next < size; ++next) {
                const ByteClass byteClass = classOf(next);
                if (byteClass == CellEnd) break;
                if (byteClass == OtherText) beyondAscii = true;
            }
            if (next == size) return false;
            cells[count++] = std::string_view(bytes + begin, next - begin);
        }
        end = bytes[next++];
    } while (end == delimiter_);
    // The line break belongs to the record as well.
    if (next - at > MaxRecordBytes) return false;

    views_.assign(cells, cells + count);
    const bool byCarriageReturn = end == '\r';
    written_ = piece.substr(at, next - 1 - at);
    at = byCarriageReturn ? PastCarriageReturn(piece, next) : next;
    line_ += lines + 1;
    HandOn(byCarriageReturn, beyondAscii || seen >= 0x80);
    return true;
}

void CsvReader::CountRecordBytes(std::size_t count) {
    recordBytes_ += count;
    if (recordBytes_ > MaxRecordBytes) {
        throw ESheetError(recordLine_, RecordTooLongMessage(MaxRecordBytes));
    }
}

void CsvReader::AppendToCell(std::string_view piece, std::size_t from, std::size_t to) {
    if (from == to || !Keeping()) return;
    if (cell_.inPiece) {
        if (cell_.length == 0) {
            cell_.begin = from;
            cell_.length = to - from;
            return;
        }
        if (cell_.begin + cell_.length == from) {
            cell_.length += to - from;
            return;
        }
        // Text after a gap (a doubled quote's first, a closing quote) no
        // longer lies in one range of the piece.
        const std::size_t begin = scratch_.size();
        scratch_.append(piece.substr(cell_.begin, cell_.length));
        cell_ = {begin, cell_.length, false};
    }
    scratch_.append(piece.substr(from, to - from));
    cell_.length += to - from;
}

void CsvReader::EndCell() {
    if (Keeping()) cells_.push_back(cell_);
    cell_ = {};
    cellState_ = CellState::Start;
}

void CsvReader::KeepOpenRecord(std::string_view piece) {
    const auto keep = [&](CellPlace& place) {
        if (!place.inPiece) return;
        const std::size_t begin = scratch_.size();
        scratch_.append(piece.substr(place.begin, place.length));
        place = {begin, place.length, false};
    };
    const bool cellOpen = cellState_ != CellState::Start;
    const bool completeInPiece = std::any_of(cells_.begin(), cells_.end(),
                                             [](const CellPlace& place) { return place.inPiece; });
    if (cellOpen && !cell_.inPiece && completeInPiece) {
        // The open cell's text must stay last in `scratch_`, where it grows.
        // It began in this very piece (at the end of the one before, every
        // cell went to `scratch_`), so moving it copies a piece at most,
        // never a long cell again and again.
        const std::string openText = scratch_.substr(cell_.begin, cell_.length);
        scratch_.resize(cell_.begin);
        for (CellPlace& place : cells_) keep(place);
        cell_.begin = scratch_.size();
        scratch_ += openText;
        return;
    }
    for (CellPlace& place : cells_) keep(place);
    if (cellOpen) keep(cell_);
}

void CsvReader::EndRecord(std::string_view piece, bool byCarriageReturn) {
    EndCell();
    if (!headerDone_) {
        headerDone_ = true;
        if (cells_.size() > MaxColumns) {
            throw ESheetError(recordLine_, TooManyColumnsMessage(MaxColumns));
        }
    }
    views_.clear();
    const std::string_view scratch = scratch_;
    for (const CellPlace& place : cells_) {
        views_.push_back((place.inPiece ? piece : scratch).substr(place.begin, place.length));
    }
    HandOn(byCarriageReturn, !IsAscii(views_));
}

void CsvReader::HandOn(bool byCarriageReturn, bool beyondAscii) {
    // The cells in UTF-8: as they are when the whole record is valid UTF-8,
    // read as Windows-1252 otherwise.
    TextEncoding encoding = TextEncoding::Ascii;
    if (beyondAscii) {
        encoding = std::all_of(views_.begin(), views_.end(), IsUtf8) ? TextEncoding::Utf8
                                                                     : TextEncoding::Windows1252;
    }
    if (encoding == TextEncoding::Windows1252) {
        decoded_.resize(views_.size());
        for (std::size_t at = 0; at < views_.size(); ++at) {
            decoded_[at] = Utf8FromWindows1252(views_[at]);
            views_[at] = decoded_[at];
        }
    }
    const std::string_view written =
        encoding == TextEncoding::Windows1252 ? std::string_view() : written_;
    written_ = {};
    consumer_({views_, recordLine_, byCarriageReturn, encoding, written});
    cells_.clear();
    // A long record's buffer goes with it; a typical one's is reused.
    if (scratch_.capacity() > KeptScratchBytes) {
        scratch_ = std::string();
    } else {
        scratch_.clear();
    }
    recordBytes_ = 0;
    recordLine_ = line_;
}

}  // namespace radon
