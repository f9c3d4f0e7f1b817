#include "sheets/csv_record.h"

namespace radon {

CsvCellWriter::CsvCellWriter(char delimiter) {
    for (const char byte : {delimiter, '"', '\r', '\n'}) {
        quotedFor_[static_cast<unsigned char>(byte)] = true;
    }
}

void CsvCellWriter::Append(std::string& record, std::string_view cell) const {
    bool quoted = !cell.empty() && (cell.front() == ' ' || cell.back() == ' ');
    for (std::size_t at = 0; at < cell.size() && !quoted; ++at) {
        quoted = quotedFor_[static_cast<unsigned char>(cell[at])];
    }
    if (!quoted) {
        record += cell;
        return;
    }
    record += '"';
    for (const char character : cell) {
        if (character == '"') record += '"';
        record += character;
    }
    record += '"';
}

std::string CsvRecord(const std::vector<std::string>& cells, char delimiter,
                      std::string_view lineEnd) {
    const CsvCellWriter writer(delimiter);
    std::string record;
    for (std::size_t at = 0; at < cells.size(); ++at) {
        if (at > 0) record += delimiter;
        writer.Append(record, cells[at]);
    }
    record += lineEnd;
    return record;
}

}  // namespace radon
