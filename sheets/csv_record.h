#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
    std::array<unsigned char, 256> quotedFor_{};
};

}  // namespace radon
