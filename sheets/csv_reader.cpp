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
void DecodeRecord(std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
        if (!IsUtf8(cell)) {
            for (std::string& each : cells) each = Utf8FromWindows1252(each);
            return;
        }
    }
}

// The header line's delimiter: ";" when one stands outside quotes.
char DelimiterOf(std::string_view headerLine) {
    bool inQuotes = false;
    for (const char byte : headerLine) {
        if (byte == '"') inQuotes = !inQuotes;
        if (!inQuotes && byte == ';') return ';';
    }
    return ',';
}

}  // namespace

std::string SheetFailureMessage(std::string_view sheetName, const std::exception& error) {
    if (const auto* sheetError = dynamic_cast<const ESheetError*>(&error)) {
        return FileLineMessage(sheetName, sheetError->Line(), error.what());
    }
    return FileMessage(sheetName, error.what());
}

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
    }
    for (; headerScanned_ < pending_.size(); ++headerScanned_) {
        const char byte = pending_[headerScanned_];
        if (byte == '"') headerScanInQuotes_ = !headerScanInQuotes_;
        if (!headerScanInQuotes_ && (byte == '\r' || byte == '\n')) break;
    }
    if (headerScanned_ == pending_.size()) {
        if (pending_.size() > MaxRecordBytes) {
            throw ESheetError(1, RecordTooLongMessage(MaxRecordBytes));
        }
        return;
    }
    KnowDelimiter(std::string_view(pending_).substr(0, headerScanned_));
}

void CsvReader::KnowDelimiter(std::string_view headerLine) {
    delimiter_ = DelimiterOf(headerLine);
    delimiterKnown_ = true;
    const std::string header = std::exchange(pending_, {});
    Take(header);
}

void CsvReader::Finish() {
    if (!delimiterKnown_) {
        if (!byteOrderMarkChecked_ && pending_.starts_with(Utf8ByteOrderMark)) {
            byteOrderMark_ = true;
            pending_.erase(0, Utf8ByteOrderMark.size());
        }
        KnowDelimiter(pending_);
    }
    if (cellState_ == CellState::Quoted) {
        throw ESheetError(recordLine_, UnclosedQuoteMessage);
    }
    if (cellState_ != CellState::Start || !cells_.empty()) EndRecord(false);
}

void CsvReader::Take(std::string_view bytes) {
    for (const char byte : bytes) TakeByte(byte);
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
    DecodeRecord(cells_);
    consumer_({cells_, recordLine_, byCarriageReturn});
    cells_.clear();
    recordBytes_ = 0;
    recordLine_ = line_;
}

}  // namespace radon
