#include "sheets/csv_reader.h"

#include <utility>

#include "configuration/configuration_record.h"
#include "sheets/messages.h"

namespace radon {

namespace {

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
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
// Returns the record's encoding.
TextEncoding DecodeRecord(std::vector<std::string>& cells) {
    bool ascii = true;
    for (const std::string& cell : cells) {
        if (!IsUtf8(cell)) {
            for (std::string& each : cells) each = Utf8FromWindows1252(each);
            return TextEncoding::Windows1252;
        }
        for (const char byte : cell) ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
    }
    return ascii ? TextEncoding::Ascii : TextEncoding::Utf8;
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
            [this](CsvRecordRead record) { probeCells_ = record.cells.size(); }, ';'));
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
    if (cellState_ != CellState::Start || !cells_.empty()) EndRecord(false);
}

void CsvReader::Take(std::string_view bytes) {
    for (const char byte : bytes) {
        TakeByte(byte);
        if (firstRecordOnly_ && headerDone_) return;
    }
}

void CsvReader::TakeByte(char byte) {
    if (afterCarriageReturn_) {
        afterCarriageReturn_ = false;
        if (byte == '\n') return;  // the LF of a CR LF
    }
    if (++recordBytes_ > MaxRecordBytes) {
        throw ESheetError(recordLine_, RecordTooLongMessage(MaxRecordBytes));
    }
    switch (cellState_) {
        case CellState::Start:
            if (byte == '"') {
                cellState_ = CellState::Quoted;
                return;
            }
            break;
        case CellState::Unquoted:
            break;
        case CellState::Quoted:
            if (byte == '"') {
                cellState_ = CellState::QuoteInQuoted;
            } else {
                if (byte == '\n') ++line_;
                if (Keeping()) cell_ += byte;
            }
            return;
        case CellState::QuoteInQuoted:
            if (byte == '"') {  // a doubled quote stands for one
                if (Keeping()) cell_ += byte;
                cellState_ = CellState::Quoted;
                return;
            }
            break;
    }
    if (byte == delimiter_) {
        if (Keeping()) cells_.push_back(std::move(cell_));
        cell_.clear();
        cellState_ = CellState::Start;
    } else if (byte == '\r' || byte == '\n') {
        ++line_;
        afterCarriageReturn_ = byte == '\r';
        EndRecord(byte == '\r');
    } else {
        // Text after a closing quote, or a quote inside an unquoted cell, is
        // kept as it stands: spreadsheets read such cells the same way.
        if (Keeping()) cell_ += byte;
        cellState_ = CellState::Unquoted;
    }
}

void CsvReader::EndRecord(bool byCarriageReturn) {
    if (Keeping()) cells_.push_back(std::move(cell_));
    cell_.clear();
    cellState_ = CellState::Start;
    if (!headerDone_) {
        headerDone_ = true;
        if (cells_.size() > MaxColumns) {
            throw ESheetError(recordLine_, TooManyColumnsMessage(MaxColumns));
        }
    }
    const TextEncoding encoding = DecodeRecord(cells_);
    consumer_({cells_, recordLine_, byCarriageReturn, encoding});
    cells_.clear();
    recordBytes_ = 0;
    recordLine_ = line_;
}

}  // namespace radon
