/*
 * Joins cells into CSV records, with one CsvCellWriter for the whole record and the inline Write
 * choosing between a plain copy and WriteQuoted for each cell.
 */
#include "sheets/csv_record.h"

#include <cstring>

namespace radon {

CsvCellWriter::CsvCellWriter(char delimiter) : delimiterWord_(ByteWordOf(delimiter)) {}

// Starts again at `out`, over the plain copy that Write has already made there.
char* CsvCellWriter::WriteQuoted(char* out, std::string_view cell, bool apostrophe) const {
    *out++ = '"';
    if (apostrophe) *out++ = '\'';
    std::string_view rest = cell;
    for (std::size_t quote = rest.find('"'); quote != std::string_view::npos;
         quote = rest.find('"')) {
        std::memcpy(out, rest.data(), quote + 1);  // the quote, then its double
        out += quote + 1;
        *out++ = '"';
        rest.remove_prefix(quote + 1);
    }
    std::memcpy(out, rest.data(), rest.size());
    out += rest.size();
    *out++ = '"';
    return out;
}

void CsvCellWriter::Append(std::string& record, std::string_view cell) const {
    const std::size_t from = record.size();
    // Write checks no bounds, so the record first grows to the worst case and is then cut to the
    // returned end: the cell a"b gets 9 bytes and keeps 6.
    record.resize(from + MostBytes(cell.size()));
    char* const end = Write(record.data() + from, cell, false);
    record.resize(static_cast<std::size_t>(end - record.data()));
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
