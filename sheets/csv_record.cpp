#include "sheets/csv_record.h"

namespace radon {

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

}  // namespace radon
