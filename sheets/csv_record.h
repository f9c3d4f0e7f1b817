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
// for one delimiter: whether a byte makes its cell quoted is asked of eight
// bytes at once (of a shorter cell, of its bytes in one word) rather than of
// each byte, as a sheet's every byte passes through here.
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
    // Whether Write puts `cell` (not defused) in quotes.
    bool Quotes(std::string_view cell) const;

private:
    // Write for a cell that must be quoted.
    char* WriteQuoted(char* out, std::string_view cell, bool apostrophe) const;
    // Copies the eight bytes at `from` to `to`; whether one of them makes
    // its cell quoted.
    bool CopyWord(char* to, const char* from) const {
        const ByteWord word = LoadWord(from);
        std::memcpy(to, &word, sizeof word);
        return IsSpecial(word);
    }
    // Whether a byte of `word` makes its cell quoted.
    bool IsSpecial(ByteWord word) const {
        return (SameBytes(word, delimiterWord_) | SameBytes(word, ByteWordOf('"')) |
                SameBytes(word, ByteWordOf('\r')) | SameBytes(word, ByteWordOf('\n'))) != 0;
    }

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
    } else if (size >= sizeof(std::uint32_t)) {
        // Four to seven bytes: the first four and the last four, overlapping,
        // looked at as one word.
        std::uint32_t first = 0, last = 0;
        std::memcpy(&first, bytes, sizeof first);
        std::memcpy(&last, bytes + size - sizeof last, sizeof last);
        std::memcpy(text, &first, sizeof first);
        std::memcpy(text + size - sizeof last, &last, sizeof last);
        special = IsSpecial(first | (ByteWord{last} << 32));
    } else if (size > 0) {
        // One to three bytes: the first, the middle and the last are all of
        // them, repeated to fill the word.
        const auto first = static_cast<unsigned char>(bytes[0]);
        const auto middle = static_cast<unsigned char>(bytes[size / 2]);
        const auto last = static_cast<unsigned char>(bytes[size - 1]);
        text[0] = static_cast<char>(first);
        text[size / 2] = static_cast<char>(middle);
        text[size - 1] = static_cast<char>(last);
        const ByteWord three = first | (ByteWord{middle} << 8) | (ByteWord{last} << 16);
        special =
            IsSpecial(three | (three << 24) | (ByteWord{first} << 48) | (ByteWord{first} << 56));
    }
    // The "'" stands first: then the cell's first byte is not the text's.
    const bool spaceAtEdge =
        size > 0 && ((!apostrophe && bytes[0] == ' ') || bytes[size - 1] == ' ');
    if (special || spaceAtEdge) return WriteQuoted(out, cell, apostrophe);
    if (apostrophe) *out = '\'';
    return text + size;
}

}  // namespace radon
