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
    // Whether one of the `size` bytes at `bytes` makes their cell quoted;
    // with `Copying`, copies them to `text` on the way.
    template <bool Copying>
    bool LookAt(char* text, const char* bytes, std::size_t size) const;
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
template <bool Copying>
bool CsvCellWriter::LookAt(char* text, const char* bytes, std::size_t size) const {
    const auto copy = [&](std::size_t at, const void* from, std::size_t count) {
        if constexpr (Copying) std::memcpy(text + at, from, count);
    };
    if (size >= sizeof(ByteWord)) {
        bool special = false;
        for (std::size_t at = 0; at + sizeof(ByteWord) < size; at += sizeof(ByteWord)) {
            const ByteWord word = LoadWord(bytes + at);
            copy(at, &word, sizeof word);
            special = IsSpecial(word) || special;
        }
        // The last eight bytes, overlapping the word before.
        const ByteWord word = LoadWord(bytes + size - sizeof(ByteWord));
        copy(size - sizeof word, &word, sizeof word);
        return IsSpecial(word) || special;
    }
    if (size >= sizeof(std::uint32_t)) {
        // Four to seven bytes: the first four and the last four, overlapping,
        // looked at as one word.
        std::uint32_t first = 0, last = 0;
        std::memcpy(&first, bytes, sizeof first);
        std::memcpy(&last, bytes + size - sizeof last, sizeof last);
        copy(0, &first, sizeof first);
        copy(size - sizeof last, &last, sizeof last);
        return IsSpecial(first | (ByteWord{last} << 32));
    }
    if (size == 0) return false;
    // One to three bytes: the first, the middle and the last are all of
    // them, repeated to fill the word.
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto middle = static_cast<unsigned char>(bytes[size / 2]);
    const auto last = static_cast<unsigned char>(bytes[size - 1]);
    copy(0, &first, 1);
    copy(size / 2, &middle, 1);
    copy(size - 1, &last, 1);
    const ByteWord three = first | (ByteWord{middle} << 8) | (ByteWord{last} << 16);
    return IsSpecial(three | (three << 24) | (ByteWord{first} << 48) | (ByteWord{first} << 56));
}

inline char* CsvCellWriter::Write(char* out, std::string_view cell, bool apostrophe) const {
    const char* const bytes = cell.data();
    const std::size_t size = cell.size();
    char* const text = out + (apostrophe ? 1 : 0);
    const bool special = LookAt<true>(text, bytes, size);
    // The "'" stands first: then the cell's first byte is not the text's.
    const bool spaceAtEdge =
        size > 0 && ((!apostrophe && bytes[0] == ' ') || bytes[size - 1] == ' ');
    if (special || spaceAtEdge) return WriteQuoted(out, cell, apostrophe);
    if (apostrophe) *out = '\'';
    return text + size;
}

inline bool CsvCellWriter::Quotes(std::string_view cell) const {
    if (cell.empty()) return false;
    return cell.front() == ' ' || cell.back() == ' ' ||
           LookAt<false>(nullptr, cell.data(), cell.size());
}

}  // namespace radon
