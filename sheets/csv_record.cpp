#include "sheets/csv_record.h"

#include <cstring>

namespace radon {

CsvCellWriter::CsvCellWriter(char delimiter) {
    for (const char byte : {delimiter, '"', '\r', '\n'}) {
        quotedFor_[static_cast<unsigned char>(byte)] = 1;
    }
}

char* CsvCellWriter::Write(char* out, std::string_view cell, bool apostrophe) const {
    const char* const bytes = cell.data();
    const std::size_t size = cell.size();
    // Nearly every cell is written as it stands: it is copied while its
    // bytes are looked up, in one pass, and written again quoted only when
    // one of them asks for it.
    char* const text = out + (apostrophe ? 1 : 0);
    unsigned char special = 0;
    for (std::size_t at = 0; at < size; ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        text[at] = static_cast<char>(byte);
        special |= quotedFor_[byte];
    }
    // The "'" stands first: then the cell's first byte is not the text's.
    const bool spaceAtEdge =
        size > 0 && ((!apostrophe && bytes[0] == ' ') || bytes[size - 1] == ' ');
    if (apostrophe) *out = '\'';
    if (special == 0 && !spaceAtEdge) return text + size;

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
