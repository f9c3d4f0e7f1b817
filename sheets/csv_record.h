#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/byte_words.h"

namespace radon {

// One CSV record: cells joined by `delimiter`, a cell quoted (its quotes
// doubled) when it holds the delimiter, a quote, CR or LF, or begins or ends
// with a space; then `lineEnd`.
//   {"a", "b;c", "say \"hi\""}, ';', "\n" -> "a;\"b;c\";\"say \"\"hi\"\"\"\n"
std::string CsvRecord(const std::vector<std::string>& cells, char delimiter,
                      std::string_view lineEnd);

// Cells as CsvRecord writes them (quoted where they must be), one at a time,
// for one delimiter: whether a byte makes its cell quoted is looked up in a
// table rather than compared with each of those bytes, as a sheet's every
// byte passes through here.
class CsvCellWriter {
public:
    explicit CsvCellWriter(char delimiter);

    // The most bytes Write puts down for a cell of `length` bytes: every
    // byte a quote doubled, the two quotes around and a "'" before.
    static constexpr std::size_t MostBytes(std::size_t length) { return 2 * length + 3; }

    // Writes `cell` at `out`, which has room for MostBytes(cell.size()),
    // after a "'" with `apostrophe` (a defused formula), and returns the end.
    // The delimiter before it is the caller's.
    char* Write(char* out, std::string_view cell, bool apostrophe) const;
    // Appends `cell` to `record`.
    void Append(std::string& record, std::string_view cell) const;

private:
    // Write for a cell that must be quoted.
    char* WriteQuoted(char* out, std::string_view cell, bool apostrophe) const;
    // Copies the eight bytes at `from` to `to`; whether one of them makes
    // its cell quoted.
    bool CopyWord(char* to, const char* from) const {
        const ByteWord word = LoadWord(from);
        std::memcpy(to, &word, sizeof word);
        return (SameBytes(word, delimiterWord_) | SameBytes(word, ByteWordOf('"')) |
                SameBytes(word, ByteWordOf('\r')) | SameBytes(word, ByteWordOf('\n'))) != 0;
    }

    std::array<unsigned char, 256> quotedFor_{};
    ByteWord delimiterWord_ = 0;
};

// Nearly every cell is written as it stands: it is copied while its bytes
// are looked at (eight at once where it has them), and written again,
// quoted, only when one of them asks for it.
inline char* CsvCellWriter::Write(char* out, std::string_view cell, bool apostrophe) const {
    const char* const bytes = cell.data();
    const std::size_t size = cell.size();
    char* const text = out + (apostrophe ? 1 : 0);
    bool special = false;
    if (size >= sizeof(ByteWord)) {
        std::size_t at = 0;
        for (; at + sizeof(ByteWord) < size; at += sizeof(ByteWord)) {
            special = CopyWord(text + at, bytes + at) || special;
        }
        // The last eight bytes, overlapping the word before.
        special =
            CopyWord(text + size - sizeof(ByteWord), bytes + size - sizeof(ByteWord)) || special;
    } else {
        unsigned char found = 0;
        for (std::size_t at = 0; at < size; ++at) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            text[at] = static_cast<char>(byte);
            found |= quotedFor_[byte];
        }
        special = found != 0;
    }
    // The "'" stands first: then the cell's first byte is not the text's.
    const bool spaceAtEdge =
        size > 0 && ((!apostrophe && bytes[0] == ' ') || bytes[size - 1] == ' ');
    if (special || spaceAtEdge) return WriteQuoted(out, cell, apostrophe);
    if (apostrophe) *out = '\'';
    return text + size;
}

}  // namespace radon
