#include "sheets/csv_record.h"

namespace radon {

void AppendCsvCell(std::string& record, std::string_view cell, char delimiter) {
    bool quoted = !cell.empty() && (cell.front() == ' ' || cell.back() == ' ');
    for (const char character : cell) {
        quoted = quoted || character == delimiter || character == '"' || character == '\r' ||
                 character == '\n';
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
    std::string record;
    for (std::size_t at = 0; at < cells.size(); ++at) {
        if (at > 0) record += delimiter;
        AppendCsvCell(record, cells[at], delimiter);
    }
    record += lineEnd;
    return record;
}

}  // namespace radon
